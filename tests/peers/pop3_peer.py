#!/usr/bin/python3
"""POP3 server for tests: dovecot with a generated configuration, started in the
foreground on a loopback port (no system service). Arguments: port, work folder,
user; the password comes from KV_PEER_PASSWORD. Every *.eml file in
<work folder>/messages is put into the user's mailbox before the start; the
mailbox itself is <work folder>/home/<user>/Maildir. Mail processes run as
"nobody", so this must be started as root."""
import hashlib, os, pwd, shutil, sys

port, work, user = int(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
password = os.environ["KV_PEER_PASSWORD"]
nobody = pwd.getpwnam("nobody")

# The mail processes must reach the work folder.
os.chmod(work, 0o755)
maildir = os.path.join(work, "home", user, "Maildir")
for sub in ("new", "cur", "tmp"):
    os.makedirs(os.path.join(maildir, sub), exist_ok=True)
source = os.path.join(work, "messages")
if os.path.isdir(source):
    for i, name in enumerate(sorted(os.listdir(source))):
        if name.endswith(".eml"):
            shutil.copyfile(os.path.join(source, name),
                            os.path.join(maildir, "new", "%d.M%dP1.kvtest" % (1700000000 + i, i)))
for root, dirs, files in os.walk(os.path.join(work, "home")):
    for n in dirs + files:
        os.chown(os.path.join(root, n), nobody.pw_uid, nobody.pw_gid)
os.chown(os.path.join(work, "home"), nobody.pw_uid, nobody.pw_gid)

with open(os.path.join(work, "passwd"), "w") as f:
    # Hashed: the password may hold ":" which separates the fields of this file.
    f.write("%s:{SHA256.HEX}%s::::::\n" % (user, hashlib.sha256(password.encode()).hexdigest()))
os.chmod(os.path.join(work, "passwd"), 0o640)
os.chown(os.path.join(work, "passwd"), 0, pwd.getpwnam("dovecot").pw_gid)

conf = os.path.join(work, "dovecot.conf")
with open(conf, "w") as f:
    f.write("""
base_dir = {work}/run
state_dir = {work}/state
log_path = /dev/stderr
protocols = pop3
listen = 127.0.0.1
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login
first_valid_uid = {uid}
passdb {{
  driver = passwd-file
  args = username_format=%u {work}/passwd
}}
userdb {{
  driver = static
  args = uid={uid} gid={gid} home={work}/home/%u
}}
mail_location = maildir:~/Maildir
pop3_uidl_format = %08Xu%08Xv
service pop3-login {{
  inet_listener pop3 {{
    address = 127.0.0.1
    port = {port}
  }}
  inet_listener pop3s {{
    port = 0
  }}
}}
service anvil {{
  chroot =
}}
""".format(work=work, uid=nobody.pw_uid, gid=nobody.pw_gid, port=port))

os.execv("/usr/sbin/dovecot", ["dovecot", "-F", "-c", conf])

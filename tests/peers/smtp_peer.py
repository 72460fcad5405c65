#!/usr/bin/python3
"""SMTP server for tests: stores every message it receives as NNN.eml plus a
NNN.json summary read with Python's own mail parser (envelope, headers, bodies,
attachments as base64). AUTH is required when KV_PEER_USER is set.
KV_PEER_TLS=starttls offers STARTTLS and refuses mail without it; KV_PEER_TLS=implicit
speaks TLS from the start (KV_PEER_CERT, KV_PEER_KEY: certificate and key files)."""
import asyncio, base64, json, os, ssl, sys
from email import policy
from email.parser import BytesParser
from aiosmtpd.smtp import SMTP, AuthResult

host, port, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
user, password = os.environ.get("KV_PEER_USER"), os.environ.get("KV_PEER_PASSWORD", "")
tls = os.environ.get("KV_PEER_TLS", "")
context = None
if tls:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(os.environ["KV_PEER_CERT"], os.environ["KV_PEER_KEY"])


class Handler:
    count = 0

    async def handle_DATA(self, server, session, envelope):
        Handler.count += 1
        base = os.path.join(folder, "%03d" % Handler.count)
        raw = envelope.original_content
        msg = BytesParser(policy=policy.default).parsebytes(raw)
        summary = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "auth_login": session.login_data.decode() if isinstance(session.login_data, bytes) else session.login_data,
            "headers": {k: str(v) for k, v in msg.items()},
            "raw_headers": raw.split(b"\r\n\r\n")[0].decode("ascii", "replace"),
            "plain": None, "html": None, "attachments": [],
        }
        for part in msg.walk():
            if part.is_multipart():
                continue
            if part.get_filename():
                summary["attachments"].append({
                    "name": part.get_filename(), "type": part.get_content_type(),
                    "transfer_encoding": part.get("Content-Transfer-Encoding", ""),
                    "data": base64.b64encode(part.get_payload(decode=True)).decode()})
            elif part.get_content_type() == "text/plain" and summary["plain"] is None:
                summary["plain"] = part.get_content()
            elif part.get_content_type() == "text/html" and summary["html"] is None:
                summary["html"] = part.get_content()
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        with open(base + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(summary, f)
        os.replace(base + ".json.tmp", base + ".json")
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login.decode() == user and auth_data.password.decode() == password
    # handled=False: aiosmtpd answers 535 itself on failure.
    return AuthResult(success=ok, handled=False, auth_data=auth_data)


def factory():
    options = {"decode_data": False}
    if user:
        options.update(authenticator=authenticator, auth_require_tls=False)
    if tls == "starttls":
        options.update(tls_context=context, require_starttls=True)
    return SMTP(Handler(), **options)


async def main():
    server = await asyncio.get_running_loop().create_server(
        factory, host, port, ssl=context if tls == "implicit" else None)
    async with server:
        await server.serve_forever()

asyncio.run(main())

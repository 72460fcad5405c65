-- Accounts that must choose a new password at their next login (new accounts start with the
-- configured default password). Rows that exist already read NULL here, which counts as "no".
-- acc_pw holds a libsodium hash; clear-text values left by older databases are hashed by
-- "kordavent-db upgrade" after this step (program code, HashClearTextPasswords).
ALTER TABLE t_lms_account ADD acc_pw_aendern d_Boolean DEFAULT 0;

-- The authorisation text of t_setup is kept as a password hash; a hash needs more room.
-- kordavent-db upgrade replaces the clear text by its hash after this step.
ALTER TABLE t_setup ALTER COLUMN pwd_replace_preise TYPE VARCHAR(128);

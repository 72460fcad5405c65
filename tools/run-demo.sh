#!/usr/bin/env bash
# Starts the program on the embedded demo database; creates the database and a demo
# "Kordavent.cfg" next to the program when they do not exist yet.
set -euo pipefail
build=${1:-build}
bin="$build/bin"
demo_dir=$(cd "$build" && pwd)/demo
db="$demo_dir/kordavent-demo.fdb"
mkdir -p "$demo_dir"

if [[ ! -f "$db" ]]; then
  "$bin/kordavent-db" create "$db"
  if ! "$bin/kordavent-db" demo "$db"; then
    rm -f "$db"   # a half-filled demo database would hide the failure next time
    exit 1
  fi
  echo "Demo-Anmeldung: Benutzer DEMO, Passwort ${KORDAVENT_DEMO_PASSWORD:-Demo2026!}"
else
  # A demo database of an older build gets the schema steps added since.
  "$bin/kordavent-db" upgrade "$db"
fi

cfg="$bin/Kordavent.cfg"
if [[ ! -f "$cfg" ]]; then
  cat > "$cfg" <<CFG
[Info]
Datenbanken=Demo

[Demo]
Name=Kordavent Demo
DataBaseName=$db
CFG
  echo "Demo-Konfiguration angelegt: $cfg"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "Kein Bildschirm gefunden: Kordavent läuft unter einer virtuellen Anzeige (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$bin/kordavent" "${@:2}"
fi
exec "$bin/kordavent" "${@:2}"

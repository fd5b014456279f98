#!/usr/bin/env bash
# The Debian packages of a build: built and checked by lintian, holding what
# they should; the terminal starting on a demo shop from the unpacked
# packages; the file server's unit accepted by systemd-analyze; and its
# install script, run in a throw-away root, creating the user, the
# configuration and a token only that user reads.
# Usage: teste_pacotes.sh BUILD_FOLDER
set -euo pipefail
fonte=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
tmp=$(mktemp -d /tmp/orvex-pacotes.XXXXXX)
terminal_pid=""
trap '[ -n "$terminal_pid" ] && kill "$terminal_pid" 2>/dev/null; rm -rf "$tmp"' EXIT

falhas=0
falha() { echo "FALHOU: $*" >&2; falhas=$((falhas + 1)); }

"$fonte/scripts/package" --pasta "$build" --saida "$tmp/debs"

# What each package holds.
confere() { # PACOTE ARQUIVO...
  local pacote=$1 lista
  shift
  lista=$(dpkg-deb -c "$tmp/debs/${pacote}"_*.deb | awk '{print $6}')
  for arquivo in "$@"; do
    grep -qx "./$arquivo" <<<"$lista" || falha "$pacote não traz $arquivo"
  done
}
confere orvex usr/bin/orvex usr/bin/orvex-admin usr/share/applications/orvex.desktop \
  usr/share/orvex/schemas/PL_010_V1.30/enviNFe_v4.00.xsd usr/share/man/man1/orvex.1.gz \
  usr/share/man/man1/orvex-admin.1.gz usr/share/doc/orvex/copyright usr/share/doc/orvex/examples/orvex-backup.timer
confere orvex-fileserver usr/bin/orvex-fileserver lib/systemd/system/orvex-fileserver.service \
  usr/share/man/man1/orvex-fileserver.1.gz
confere orvex-simuladores usr/bin/orvex-sim-sefaz usr/bin/orvex-sim-tef usr/bin/orvex-sim-pix usr/bin/orvex-sim-payer \
  usr/bin/orvex-sim-smtp usr/bin/orvex-sim-receita usr/bin/orvex-sim-fabricante usr/lib/orvex/liborvex-tef-sim.so
for deb in "$tmp"/debs/*.deb; do
  dpkg-deb -f "$deb" Depends | grep -q 'libc6' || falha "$(basename "$deb") sem dependências declaradas"
done
dpkg-deb -f "$tmp"/debs/orvex_*.deb Depends | grep -q 'libqt6sql6-sqlite' || falha "orvex não depende do driver SQLite do Qt"

# The terminal from the unpacked packages, on a demo shop, with no build folder around.
arvore="$tmp/arvore"
for deb in "$tmp"/debs/*.deb; do dpkg-deb -x "$deb" "$arvore"; done
"$arvore/usr/bin/orvex-admin" demo "$tmp/demo" >/dev/null || falha "orvex-admin demo do pacote"
sqlite3 "$tmp/demo/terminal/dblocal.db" "SELECT paygo_biblioteca FROM path" | grep -qx "$arvore/usr/lib/orvex/liborvex-tef-sim.so" \
  || falha "a demo não achou o plug-in do TEF instalado"
QT_QPA_PLATFORM=offscreen "$arvore/usr/bin/orvex" --workdir "$tmp/demo/terminal" >"$tmp/terminal.log" 2>&1 &
terminal_pid=$!
sleep 5
if kill -0 "$terminal_pid" 2>/dev/null; then
  kill "$terminal_pid"
  wait "$terminal_pid" 2>/dev/null || true
else
  falha "o terminal do pacote terminou na partida: $(cat "$tmp/terminal.log")"
fi
terminal_pid=""
QT_QPA_PLATFORM=offscreen "$arvore/usr/bin/orvex" --help | grep -q -- '--workdir' || falha "orvex --help"

# The unit, against the unpacked tree.
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify --root="$arvore" --recursive-errors=no --man=no /lib/systemd/system/orvex-fileserver.service \
    || falha "systemd-analyze verify"
else
  echo "*** systemd-analyze ausente: unidade NÃO VERIFICADA ***"
fi

# The install script in a throw-away root (as root: it hands files to the new user).
if [ "$(id -u)" -eq 0 ]; then
  raiz="$tmp/raiz"
  mkdir -p "$raiz/etc"
  grep '^root:' /etc/passwd > "$raiz/etc/passwd"
  grep '^root:' /etc/group > "$raiz/etc/group"
  grep '^root:' /etc/shadow > "$raiz/etc/shadow"
  grep '^root:' /etc/gshadow > "$raiz/etc/gshadow" || : > "$raiz/etc/gshadow"
  cp /etc/login.defs "$raiz/etc/" 2>/dev/null || true
  scripts="$tmp/controle"
  dpkg-deb -e "$tmp"/debs/orvex-fileserver_*.deb "$scripts"
  DPKG_ROOT="$raiz" sh "$scripts/postinst" configure || falha "postinst"
  uid=$(awk -F: '$1 == "orvex" { print $3 }' "$raiz/etc/passwd")
  [ -n "$uid" ] || falha "o usuário orvex não foi criado"
  grep -q '^orvex:.*:/usr/sbin/nologin$' "$raiz/etc/passwd" || falha "o usuário orvex entra no sistema"
  [ "$(stat -c '%a %u' "$raiz/etc/orvex/fileserver.token")" = "600 $uid" ] || falha "token não é só do usuário orvex"
  [ "$(wc -c < "$raiz/etc/orvex/fileserver.token")" -ge 40 ] || falha "token curto"
  grep -qx 'arquivo-token=/etc/orvex/fileserver.token' "$raiz/etc/orvex/fileserver.conf" || falha "configuração"
  [ "$(stat -c '%a' "$raiz/etc/orvex/fileserver.conf")" = 640 ] || falha "a configuração é lida por todos"
  [ "$(stat -c '%U' "$raiz/srv/orvex/dados" 2>/dev/null || stat -c '%u' "$raiz/srv/orvex/dados")" != root ] \
    || falha "a raiz do servidor não é do usuário orvex"
  # A second configure (an upgrade) keeps the user, the token and the configuration.
  token=$(cat "$raiz/etc/orvex/fileserver.token")
  echo 'porta=12099' >> "$raiz/etc/orvex/fileserver.conf"
  DPKG_ROOT="$raiz" sh "$scripts/postinst" configure || falha "postinst de novo"
  [ "$(grep -c '^orvex:' "$raiz/etc/passwd")" = 1 ] || falha "usuário duplicado"
  [ "$(cat "$raiz/etc/orvex/fileserver.token")" = "$token" ] || falha "o token mudou na atualização"
  grep -qx 'porta=12099' "$raiz/etc/orvex/fileserver.conf" || falha "a configuração da loja foi trocada"
  # The server of the package starts with what the install wrote (moved into the throw-away root).
  sed -i "s|^raiz=.*|raiz=$raiz/srv/orvex/dados|; s|^arquivo-token=.*|arquivo-token=$raiz/etc/orvex/fileserver.token|; s|^porta=.*|porta=0|" \
    "$raiz/etc/orvex/fileserver.conf"
  timeout 3 "$arvore/usr/bin/orvex-fileserver" --config "$raiz/etc/orvex/fileserver.conf" --endereco 127.0.0.1 \
    >"$tmp/servidor.log" 2>&1 || true
  grep -q 'ouvindo em 127.0.0.1:' "$tmp/servidor.log" || falha "o servidor do pacote não partiu: $(cat "$tmp/servidor.log")"
else
  echo "*** sem root: script de instalação NÃO TESTADO ***"
fi

[ "$falhas" -eq 0 ] || { echo "$falhas falha(s)" >&2; exit 1; }
echo "pacotes conferidos"

# Sourced by scripts/test (and scripts/run for a demo): a private print server of one folder,
# never the machine's own service. Its configuration, spool and logs live in the folder, it
# listens on a free loopback port of its own, and its queues print to stand-in network
# receipt printers (tests/peers/impressora) that keep every job they receive.
#
#   iniciar_servidor_impressao PASTA BIN FILA...   starts it with one raw queue per FILA, each
#                                                 with its own stand-in printer; exports
#                                                 CUPS_SERVER (so the program and the tests use
#                                                 only this server) and QV_TESTE_IMPRESSORAS
#                                                 ("fila=pasta de trabalhos;...")
#   parar_fila_impressao FILA [MOTIVO]             stops a queue (it holds its jobs)
#   parar_servidor_impressao PASTA                 ends what the folder started
#
# Parallel runs from other folders do not meet: each has its folder, its ports and its queues.
#
# Started by root, the server runs its backends as the user lp, which cannot enter a folder
# that others may not (a home folder of mode 700, a mktemp -d folder): the spooled jobs the
# backends open live then in a folder of their own under /tmp, named in PASTA/spool.caminho and
# removed with the server. Before the queues take jobs, the backends' user must be able to
# open a file there; when it cannot, the start fails at once saying so.

porta_livre_impressao() {
  local p="$1"
  while [ -n "$(ss -Hltn "sport = :$p" 2>/dev/null)" ]; do p=$((p + 1)); done
  echo "$p"
}

# The user the server's backends run as: lp when started by root, else the server's own.
usuario_backends_impressao() {
  if [ "$(id -u)" = 0 ]; then echo lp; else id -un; fi
}

# Whether the backends' user can open the file: answers the reason on the error output.
backends_leem_impressao() {
  local arquivo="$1"
  [ "$(id -u)" = 0 ] || return 0
  setpriv --reuid=lp --regid=lp --init-groups -- head -c 1 "$arquivo" >/dev/null
}

parar_servidor_impressao() {
  local pasta="$1" pid f spool
  for f in "$pasta"/cupsd.pid "$pasta"/peers/*.pid; do
    [ -f "$f" ] || continue
    pid=$(cat "$f" 2>/dev/null || true)
    # Only a process that this folder started (its command line names the folder).
    if [ -n "$pid" ] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF "$pasta"; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$f"
  done
  # The spool folder of a root-started server (only one that mktemp made under /tmp).
  spool=$(cat "$pasta/spool.caminho" 2>/dev/null || true)
  case "$spool" in /tmp/quorvel-impressao.*) rm -rf "$spool" ;; esac
  rm -f "$pasta/spool.caminho"
}

escrever_config_impressao() {
  local pasta="$1" porta="$2" spool="$3"
  cat >"$pasta/etc/cupsd.conf" <<CONF
Listen 127.0.0.1:$porta
ServerName 127.0.0.1
ServerAlias *
LogLevel warn
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
DefaultEncryption Never
WebInterface No
JobRetryInterval 2
# A job the stand-in printer could not take (a loaded machine) is tried again, as often as it
# takes, never aborted nor leaving the queue stopped for the tests that follow.
ErrorPolicy retry-job
JobRetryLimit 100000
# A finished job's end state (done, aborted, cancelled) stays a minute for the tests to ask.
PreserveJobHistory 60
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order allow,deny
    Allow from 127.0.0.1
  </Limit>
</Policy>
CONF
  cat >"$pasta/etc/cups-files.conf" <<CONF
User lp
Group lp
SystemGroup root
ServerRoot $pasta/etc
RequestRoot $spool
TempDir $spool/tmp
CacheDir $pasta/cache
StateDir $pasta/estado
AccessLog $pasta/log/access_log
ErrorLog $pasta/log/error_log
PageLog $pasta/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice No
Sandboxing Relaxed
# Its jobs and state go with the folder: no synced write stalls the scheduler (which answers
# nothing meanwhile) on a machine whose disk other work keeps busy.
SyncOnClose No
CONF
  chmod -R go-w "$pasta/etc"
}

iniciar_servidor_impressao() {
  local pasta="$1" bin="$2"; shift 2
  parar_servidor_impressao "$pasta"
  rm -rf "$pasta"
  mkdir -p "$pasta"/etc/ppd "$pasta"/etc/ssl "$pasta"/cache "$pasta"/estado "$pasta"/log "$pasta"/peers
  local porta pid ok="" _t spool="$pasta/spool"
  if [ "$(id -u)" = 0 ]; then
    # The backends (user lp) open the spooled jobs: they live where lp may enter, whatever the
    # mode of the folders above PASTA.
    spool=$(mktemp -d /tmp/quorvel-impressao.XXXXXX)
    chmod 711 "$spool"
    echo "$spool" >"$pasta/spool.caminho"
    spool="$spool/spool"
  fi
  mkdir -p "$spool/tmp"
  local sonda="$spool/tmp/sonda"
  echo sonda >"$sonda"
  if [ "$(id -u)" = 0 ]; then chgrp lp "$spool" "$spool/tmp" "$sonda" && chmod 750 "$spool" "$spool/tmp" && chmod 640 "$sonda"; fi
  local motivo
  if ! motivo=$(backends_leem_impressao "$sonda" 2>&1); then
    echo "servidor de impressão: o usuário $(usuario_backends_impressao), com que o servidor roda as impressões, não consegue ler $sonda ($motivo)." >&2
    echo "  Rode com um usuário comum, ou libere a entrada de $(usuario_backends_impressao) nas pastas acima de $spool (chmod o+x)." >&2
    return 1
  fi
  rm -f "$sonda"
  porta=$(porta_livre_impressao "${QV_TESTE_PORTA_IMPRESSAO:-18631}")
  # Another folder's run may take the same free port at the same moment: the port counts as
  # ours only when our own process listens on it.
  for _t in 1 2 3 4 5; do
    escrever_config_impressao "$pasta" "$porta" "$spool"
    /usr/sbin/cupsd -f -c "$pasta/etc/cupsd.conf" -s "$pasta/etc/cups-files.conf" >"$pasta/log/cupsd.out" 2>&1 &
    pid=$!
    echo "$pid" >"$pasta/cupsd.pid"
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      if ss -Hltnp "sport = :$porta" 2>/dev/null | grep -q "pid=$pid,"; then ok=1; break; fi
      sleep 0.1
    done
    [ -n "$ok" ] && break
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    porta=$(porta_livre_impressao $((porta + 1)))
  done
  if [ -z "$ok" ]; then
    echo "servidor de impressão: não subiu" >&2
    cat "$pasta/log/cupsd.out" "$pasta/log/error_log" >&2 2>/dev/null || true
    return 1
  fi
  export CUPS_SERVER="127.0.0.1:$porta"
  # Where the print tests read the reason of a job that failed.
  export QV_TESTE_LOG_IMPRESSAO="$pasta/log/error_log"

  local filas="" fila trabalhos saida porta_peer
  for fila in "$@"; do
    trabalhos="$pasta/trabalhos/$fila"
    mkdir -p "$trabalhos"
    saida="$pasta/peers/$fila.out"
    "$bin/quorvel-peer-impressora" --pasta "$trabalhos" >"$saida" 2>&1 &
    echo $! >"$pasta/peers/$fila.pid"
    porta_peer=""
    for _ in $(seq 50); do
      porta_peer=$(sed -n 's/^porta //p' "$saida" 2>/dev/null)
      [ -n "$porta_peer" ] && break
      sleep 0.1
    done
    [ -n "$porta_peer" ] || { echo "impressora de teste $fila não subiu" >&2; return 1; }
    # A raw queue: the job reaches the printer as the program rendered it.
    lpadmin -p "$fila" -v "socket://127.0.0.1:$porta_peer" -E 2>/dev/null
    cupsenable "$fila" && cupsaccept "$fila"
    filas="$filas${filas:+;}$fila=$trabalhos"
  done
  export QV_TESTE_IMPRESSORAS="$filas"
}

# A queue that holds its jobs, as a printer stopped by its operator or out of paper.
parar_fila_impressao() {
  cupsdisable -r "${2:-Impressora parada}" "$1"
}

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

porta_livre_impressao() {
  local p="$1"
  while [ -n "$(ss -Hltn "sport = :$p" 2>/dev/null)" ]; do p=$((p + 1)); done
  echo "$p"
}

parar_servidor_impressao() {
  local pasta="$1" pid f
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
}

escrever_config_impressao() {
  local pasta="$1" porta="$2"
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
PreserveJobHistory No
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
RequestRoot $pasta/spool
TempDir $pasta/spool/tmp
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
  mkdir -p "$pasta"/etc/ppd "$pasta"/etc/ssl "$pasta"/spool/tmp "$pasta"/cache "$pasta"/estado "$pasta"/log "$pasta"/peers
  local porta pid ok="" _t
  porta=$(porta_livre_impressao "${QV_TESTE_PORTA_IMPRESSAO:-18631}")
  # Another folder's run may take the same free port at the same moment: the port counts as
  # ours only when our own process listens on it.
  for _t in 1 2 3 4 5; do
    escrever_config_impressao "$pasta" "$porta"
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

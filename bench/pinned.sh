#!/usr/bin/env bash
# Runs one benchmark of build/bin as the smallest shop PC would: the benchmark and a database
# server of its own pinned to the same cores (0,1 unless told), every process and thread of
# both, and the processes they start, on those cores alone.
#
#   bench/pinned.sh [--nucleos 0,1] [--porta 3053] [--manter] <benchmark or path> [its arguments]
#
# The server lives in build/servidor-firebird-nucleos-<cores> and opens databases only in the
# temporary folder, as the tests' server does. A server this script started is stopped at the
# end unless --manter is given; one already running from that folder is re-pinned and left on.
set -euo pipefail
cd "$(dirname "$0")/.."

nucleos=0,1
porta="${QV_TESTE_PORTA_FIREBIRD:-3053}"
manter=0
while [ $# -gt 0 ]; do
  case "$1" in
    --nucleos) nucleos="$2"; shift 2 ;;
    --porta) porta="$2"; shift 2 ;;
    --manter) manter=1; shift ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --) shift; break ;;
    -*) echo "opção desconhecida: $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "uso: $0 [--nucleos 0,1] [--porta N] [--manter] <benchmark> [argumentos]" >&2; exit 2; }
bench="$1"; shift
BIN="$PWD/build/bin"
# A name is a benchmark of build/bin; a path, another build's program (to compare beside it).
case "$bench" in */*) programa="$bench" ;; *) programa="$BIN/$bench" ;; esac
[ -x "$programa" ] || { echo "$programa não existe: compile-o antes (cmake --build --preset default --target $bench)" >&2; exit 2; }
taskset -c "$nucleos" true 2>/dev/null || { echo "núcleos inválidos: $nucleos" >&2; exit 2; }

source scripts/servidorBanco.sh
export QV_TESTE_PASTA_SERVIDOR="$PWD/build/servidor-firebird-nucleos-${nucleos//[^0-9]/-}"
export QUORVEL_SENHA_SYSDBA="${QV_TESTE_SENHA_FIREBIRD:-quillbark}"
mkdir -p "$QV_TESTE_PASTA_SERVIDOR"
ja_rodava=$(porta_do_servidor_da_pasta "$QV_TESTE_PASTA_SERVIDOR")
QV_TESTE_PORTA_FIREBIRD=$(escolher_porta_servidor "$QV_TESTE_PASTA_SERVIDOR" "$porta" bench/pinned.sh "$BIN")
export QV_TESTE_PORTA_FIREBIRD
taskset -c "$nucleos" "$BIN/quorvel-banco" garantir --pasta "$QV_TESTE_PASTA_SERVIDOR" \
  --porta "$QV_TESTE_PORTA_FIREBIRD" --bancos "${TMPDIR:-/tmp}" >&2
pid=$(cat "$QV_TESTE_PASTA_SERVIDOR/firebird.pid")
# A server started before (by an earlier run or with other cores) takes these cores too, all of
# its threads; the ones it makes later inherit them.
taskset -a -c -p "$nucleos" "$pid" >/dev/null

if [ -z "$ja_rodava" ] && [ "$manter" = 0 ]; then
  trap '"$BIN/quorvel-banco" parar --pasta "$QV_TESTE_PASTA_SERVIDOR" >/dev/null 2>&1 || true' EXIT
fi
# The order benchmarks' phones are other devices: their threads take the cores left free.
pinados=","
IFS=, read -ra partes <<< "$nucleos"
for p in "${partes[@]}"; do
  for n in $(seq "${p%-*}" "${p#*-}"); do pinados="$pinados$n,"; done
done
livres=""
for n in $(seq 0 $(( $(nproc --all) - 1 ))); do
  case "$pinados" in *",$n,"*) ;; *) livres="${livres:+$livres,}$n" ;; esac
done
# A list set before (empty: the pinned cores too) is kept, to compare with runs whose phones shared them.
livres="${QV_BENCH_NUCLEOS_TELEFONES-$livres}"
export QV_BENCH_NUCLEOS_TELEFONES="$livres"
echo "$bench nos núcleos $nucleos; servidor de banco $pid na porta $QV_TESTE_PORTA_FIREBIRD; telefones dos ensaios de pedidos em ${livres:-nenhum outro}" >&2
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
status=0
taskset -c "$nucleos" "$programa" "$@" || status=$?
exit "$status"

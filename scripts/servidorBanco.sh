# Shared by scripts/test and scripts/run (sourced): which TCP port the database server of one
# folder uses, so that a script never takes another folder's server for its own.

# The process listening on a TCP port, empty when none.
processo_na_porta() {
  ss -Hltnp "sport = :$1" 2>/dev/null | grep -o 'pid=[0-9]*' | head -1 | cut -d= -f2
}

porta_ocupada() {
  [ -n "$(ss -Hltn "sport = :$1" 2>/dev/null)" ]
}

# The port of the server started from this folder when it runs and listens, empty otherwise.
porta_do_servidor_da_pasta() {
  local pasta="$1" pid porta
  pid=$(cat "$pasta/firebird.pid" 2>/dev/null || true)
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
  porta=$(sed -n 's/^RemoteServicePort = *//p' "$pasta/firebird.conf" 2>/dev/null)
  [ -n "$porta" ] && [ "$(processo_na_porta "$porta")" = "$pid" ] && echo "$porta"
  return 0
}

# Prints the port for the server of folder PASTA, given the wanted one:
#  - the folder's server already listens on the wanted port, or the port is free: that port;
#  - another program holds it: the port where the folder's server already runs, else the
#    first free port after it. Either choice is said on stderr, naming the other program.
# A server of the folder running on another port while the wanted one is free is stopped,
# so that it starts again where it was asked to.
escolher_porta_servidor() {
  local pasta="$1" pedida="$2" quem="$3" bin="$4" nossa porta dono
  nossa=$(porta_do_servidor_da_pasta "$pasta")
  if [ "$nossa" = "$pedida" ]; then echo "$pedida"; return; fi
  if ! porta_ocupada "$pedida"; then
    [ -n "$nossa" ] && "$bin/quorvel-banco" parar --pasta "$pasta" >/dev/null 2>&1 || true
    echo "$pedida"
    return
  fi
  dono=$(processo_na_porta "$pedida")
  # A Firebird server names its folder in its environment; anything else, by its working folder.
  local lugar
  lugar=$(tr '\0' '\n' <"/proc/$dono/environ" 2>/dev/null | sed -n 's/^FIREBIRD=//p' | head -1)
  [ -n "$lugar" ] || lugar=$(readlink "/proc/$dono/cwd" 2>/dev/null || echo desconhecida)
  porta="$nossa"
  if [ -z "$porta" ]; then
    porta=$((pedida + 1))
    while porta_ocupada "$porta"; do porta=$((porta + 1)); done
  fi
  echo "$quem: a porta $pedida é de outro servidor (processo ${dono:-?}: $(readlink "/proc/$dono/exe" 2>/dev/null || echo desconhecido), pasta $lugar); o servidor de $pasta usa a porta $porta" >&2
  echo "$porta"
}

# Reads and writes one key of an INI file as the program does (sections and keys without
# regard to case); gravar_ini replaces the file in one rename.
ler_ini() {
  awk -v sec="$2" -v chave="$3" '
    function limpo(t) { gsub(/^[ \t]+|[ \t\r]+$/, "", t); return tolower(t) }
    /^[ \t]*\[/ { dentro = (limpo($0) == "[" tolower(sec) "]"); next }
    dentro { i = index($0, "="); if (i && limpo(substr($0, 1, i - 1)) == tolower(chave)) { v = substr($0, i + 1); sub(/\r$/, "", v); print v; exit } }
  ' "$1" 2>/dev/null
}

gravar_ini() {
  local arq="$1" tmp
  [ -f "$arq" ] || : >"$arq"
  tmp=$(mktemp "$arq.XXXXXX")
  chmod --reference="$arq" "$tmp"
  awk -v sec="$2" -v chave="$3" -v valor="$4" '
    function limpo(t) { gsub(/^[ \t]+|[ \t\r]+$/, "", t); return tolower(t) }
    /^[ \t]*\[/ {
      if (dentro && !feito) { print chave "=" valor; feito = 1 }
      dentro = (limpo($0) == "[" tolower(sec) "]"); print; next
    }
    dentro && !feito { i = index($0, "="); if (i && limpo(substr($0, 1, i - 1)) == tolower(chave)) { print chave "=" valor; feito = 1; next } }
    { print }
    END { if (!feito) { if (!dentro) print "[" sec "]"; print chave "=" valor } }
  ' "$arq" 2>/dev/null >"$tmp" || true
  mv "$tmp" "$arq"
}

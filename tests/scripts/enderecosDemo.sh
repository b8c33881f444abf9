#!/usr/bin/env bash
# The demo's settings, as scripts/run writes them into a new program folder: every outside
# service the demo reaches is set, and no setting names an address off this PC. Written again
# over a value the user changed, the file keeps that value.
set -euo pipefail
raiz="$1"
source "$raiz/scripts/servidorBanco.sh"
source "$raiz/scripts/enderecosDemo.sh"
pasta=$(mktemp -d)
trap 'rm -rf "$pasta"' EXIT
ini="$pasta/config-local.ini"
printf '[Quorvel]\ncontasModoPDV=demo@exemplo.com.br\n' >"$ini"
apontar_servicos_demo "$ini" 9099 9098 9101 9102 9103

falhas=0
for chave in "Nuvem UrlIdentidade" "Nuvem UrlToken" "Nuvem UrlDocumentos" "Stone UrlApi" "Stone UrlRelay" \
             "MercadoPago UrlApi" "MercadoPago UrlRelay" "CEP UrlServico"; do
  # shellcheck disable=SC2086
  if [ -z "$(ler_ini "$ini" $chave)" ]; then echo "sem $chave"; falhas=1; fi
done
[ "$(ler_ini "$ini" CEP UrlServico)" = "http://127.0.0.1:9103/ws/" ] || { echo "CEP: $(ler_ini "$ini" CEP UrlServico)"; falhas=1; }
if grep -Ei '[a-z]+://' "$ini" | grep -Eiv '=[a-z]+://(127\.0\.0\.1|localhost)(:[0-9]+)?(/|$)'; then
  echo "endereço fora deste PC"
  falhas=1
fi

gravar_ini "$ini" CEP UrlServico "http://127.0.0.1:9200/ws/"
apontar_servicos_demo "$ini" 9099 9098 9101 9102 9103
[ "$(ler_ini "$ini" CEP UrlServico)" = "http://127.0.0.1:9200/ws/" ] || { echo "o valor mudado não ficou"; falhas=1; }
[ "$(grep -ci '^UrlServico=' "$ini")" = 1 ] || { echo "chave repetida"; falhas=1; }
exit $falhas

# Sourced by scripts/run (after scripts/servidorBanco.sh, which gives ler_ini and gravar_ini):
# points every outside service the demo reaches at its stand-in on this PC.

# apontar_servicos_demo INI IDENTIDADE DOCUMENTOS STONE MERCADOPAGO CEP (the stand-ins' ports)
# Each setting is written only while the file lacks it: the file is the program's, and a value
# changed there stays.
apontar_servicos_demo() {
  local ini="$1" identidade="$2" documentos="$3" stone="$4" mercadopago="$5" cep="$6" par secao chave valor
  for par in \
    "Nuvem|ApiKey|demo" \
    "Nuvem|UrlIdentidade|http://127.0.0.1:$identidade/" \
    "Nuvem|UrlToken|http://127.0.0.1:$identidade/" \
    "Nuvem|ProjetoId|demo-quorvel" \
    "Nuvem|UrlDocumentos|http://127.0.0.1:$documentos/" \
    "Stone|UrlApi|http://127.0.0.1:$stone/" \
    "Stone|UrlRelay|http://127.0.0.1:$stone/relay/" \
    "MercadoPago|UrlApi|http://127.0.0.1:$mercadopago/" \
    "MercadoPago|UrlRelay|http://127.0.0.1:$mercadopago/relay/" \
    "CEP|UrlServico|http://127.0.0.1:$cep/ws/"; do
    IFS='|' read -r secao chave valor <<<"$par"
    [ -n "$(ler_ini "$ini" "$secao" "$chave")" ] || gravar_ini "$ini" "$secao" "$chave" "$valor"
  done
}

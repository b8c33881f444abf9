#!/usr/bin/env bash
# The npm tools of the tests and the demo, beside the Debian packages, in the build's tools
# folder: the identity service's emulator (firebase-tools) for the conformance run of our
# identity stand-in, puppeteer-core for the browser test of the order-tab web app; and a check
# for the document store's emulator of the machine image.
set -uo pipefail
cd "$(dirname "$0")/.."

PASTA="${QV_PASTA_FERRAMENTAS:-$PWD/build/ferramentas}"
if [ ! -f "$PASTA/node_modules/firebase-tools/lib/bin/firebase.js" ]; then
  if command -v npm >/dev/null 2>&1; then
    mkdir -p "$PASTA"
    echo "scripts/setup: instalando firebase-tools em $PASTA"
    npm install --prefix "$PASTA" --no-audit --no-fund --loglevel=error firebase-tools@13 >/dev/null \
      || echo "scripts/setup: aviso: firebase-tools não pôde ser instalado; o teste de conformidade da identidade será pulado"
  else
    echo "scripts/setup: aviso: npm ausente; o teste de conformidade da identidade será pulado"
  fi
fi

# The browser test of the order-tab web app drives Debian's chromium through puppeteer-core,
# which downloads no browser of its own.
if [ ! -f "$PASTA/node_modules/puppeteer-core/package.json" ]; then
  if command -v npm >/dev/null 2>&1; then
    mkdir -p "$PASTA"
    echo "scripts/setup: instalando puppeteer-core em $PASTA"
    npm install --prefix "$PASTA" --no-audit --no-fund --loglevel=error puppeteer-core@23 >/dev/null \
      || echo "scripts/setup: aviso: puppeteer-core não pôde ser instalado; o teste no navegador será pulado"
  fi
fi

JAR="${QV_FIRESTORE_EMULADOR_JAR:-/usr/lib/google-cloud-sdk/platform/cloud-firestore-emulator/cloud-firestore-emulator.jar}"
if [ ! -f "$JAR" ]; then
  echo "scripts/setup: aviso: o emulador do Firestore não está em $JAR."
  echo "  Instale o pacote Debian google-cloud-cli-firestore-emulator (do repositório do Google Cloud SDK)"
  echo "  e o Java 17 (openjdk-17-jre-headless), ou indique o jar em QV_FIRESTORE_EMULADOR_JAR."
fi
exit 0

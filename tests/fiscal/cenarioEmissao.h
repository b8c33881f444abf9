#pragma once
// An NFC-e ready to be issued against the emitter stand-in: the issuer settings, the emitter's
// folder with its program file and CSC, one operation with its CFOP rule and a price, and
// finished sales of n lines (each 10.00), paid in cash. Shared by the emission's logic and window tests.
#include "core/settings/funcaoConfigINI.h"
#include "fiscal/cenarioFiscal.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"

#include <QDir>
#include <QFile>

inline void prepararEmissorTeste()
{
    gravarEmitenteTeste("1");
    const PastasEmissor p = pastasEmissor();
    QDir().mkpath(p.logs());
    // Its presence is what "installed" means; the stand-in of the test plays the program.
    QFile programa(p.emissor + QLatin1String(kExecutavelEmissor));
    if (programa.open(QIODevice::WriteOnly)) programa.write("#!/bin/sh\n");
    programa.close();
    gravarINIValores("NFCe", {{"IdToken", "1"}, {"Token", "CSC-DE-TESTE"}}, caminhoIniACBrMonitor());
}

inline void operacaoNFCeTeste(CenarioFiscal& c)
{
    c.operacao("op65", {{"nome", "VENDA AO CONSUMIDOR"}, {"tipo", 1}, {"nfce", 1}, {"iddest", 1}});
    c.regra("op65", 1, "102", "", "5102");
    c.preco("preco1", "", "UN", {{"ncm", "19059090"}, {"icmsorigem", "0"}, {"icmscsosn", "102"}, {"icmscst", "00"}});
}

inline void vendaNFCeTeste(CenarioFiscal& c, const QString& id, int linhas = 1, int status = 1)
{
    const double total = 10.0 * linhas;
    c.venda(id, "op65", {{"subtotal", total}, {"total", total}, {"desconto", 0}, {"servico", 0}, {"acrescimo", 0}, {"frete", 0}});
    if (status != 1) atualizarLinha(c.db, "comercios", id, {{"status", status}});
    for (int i = 0; i < linhas; ++i) c.linha(id, "preco1", "PAO", 1, 10, 10);
    // A finished one paid in cash (a document without its payments is refused); an open one
    // is paid by its caller, as a till would.
    if (status == 1) c.lancamento(id, 1, "DINHEIRO", total);
}

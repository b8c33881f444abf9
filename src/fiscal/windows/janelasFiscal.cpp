/*
 * Connects the fiscal windows and checks to the menu, the start-up and the finance side by filling
 * in their hooks. registrarJanelasFiscal is the entry point and calls the local
 * registrarEmissaoFiscal on its way. The callbacks take the database from formBanco() when they
 * are called, not when they are registered. The start-up one ends in
 * concluirPendenciasFiscaisSemBloquear, which reports the outcome of a background task and then
 * opens a cancellation window for each document left without a sale.
 */
#include "fiscal/windows/janelasFiscal.h"

#include "core/data/conexao/uBanco.h"
#include "core/ganchos.h"
#include "core/startup/ganchosInicio.h"
#include "finance/ganchosFinanceiro.h"
#include "core/mensagens.h"
#include "core/text/formato/funcaoMoeda.h"
#include "fiscal/cadastros/funcaoEmitente.h"
#include "fiscal/documento/documentoFiscal.h"
#include "fiscal/documento/pendenciasFiscais.h"
#include "fiscal/documento/prerequisitosEmissao.h"
#include "fiscal/eventos/windows/uCancelarNF.h"
#include "fiscal/eventos/windows/uCartaCorrecao.h"
#include "fiscal/cadastros/windows/uEmitente.h"
#include "fiscal/arquivo/windows/uFiscalExplorarNotas.h"
#include "fiscal/eventos/windows/uFiscalInutilizarNFe.h"
#include "fiscal/cadastros/windows/uOperacoesFiscaisPesquisa.h"

#include <QApplication>

namespace {
// The pending invoices at start-up and in a register's closing, and the products' check of the
// menu. The sale side reaches the emission through hooks the program wires (ligarJanelas).
void registrarEmissaoFiscal()
{
    // Without a registered issuer only the preparation is skipped; the pending documents are
    // consulted either way.
    ganchosInicial().concluirPendenciasFiscais = [] {
        // The first sale's invoice then finds its statements prepared on this connection.
        if (emitenteCadastrado()) prepararMontagemDocumentoFiscal(formBanco().Banco());
        concluirPendenciasFiscaisSemBloquear();
    };
    // Answers one line per pending sale, or an empty text when there is none. Model 65 is shown as
    // NFC-e and anything else as NF-e, the sale's id is cut to its first 8 characters, and the
    // reason appears in parentheses only when there is one. The five texts go through a single arg
    // call, so a "%1" inside a reason is not replaced by a later value.
    ganchosFinanceiro().notasPendentesCaixa = [](const QString& caixaid) {
        QString texto;
        for (const VendaNotaPendente& v : vendasComNotaPendente(formBanco().Banco(), caixaid))
            texto += QStringLiteral("%1 %2 - %3 - %4%5\n")
                         .arg(v.modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"),
                              v.fechamento.toString(QStringLiteral("dd/MM/yyyy HH:mm")), floatParaMoeda(v.total),
                              v.comercioid.left(8), v.motivo.isEmpty() ? QString() : QStringLiteral(" (") + v.motivo + QLatin1Char(')'));
        return texto.trimmed();
    };
    ganchosFinanceiro().dadosEmitente = [] {
        const DadosEmitente d = lerDadosEmitente();
        QVariantMap r;
        // One of the two is enough to count as an issuer; the map is empty only when both the name
        // and the CNPJ are blank.
        if (d.razao.trimmed().isEmpty() && d.cnpj.trimmed().isEmpty()) return r;
        r = {{"nome", d.razao},        {"apelido", d.fantasia}, {"docfin", d.cnpj},         {"fone1", d.fone},
             {"logradouro", d.logradouro}, {"numero", d.numero}, {"complemento", d.complemento}, {"bairro", d.bairro},
             {"cep", d.cep},          {"municipio", d.municipio}, {"uf", d.uf}};
        return r;
    };
    ganchosMenu().registrarAcao(QStringLiteral("ValidarCadastrosdeTodosProdutos1Click"), [] {
        QString erro;
        const QString texto = validarCadastrosProdutos(formBanco().Banco(), &erro);
        // The error is tested first, so a failed check, which may also leave the text empty, is
        // not announced as a clean result.
        if (!erro.isEmpty()) mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível validar os produtos."), erro));
        else if (!texto.isEmpty()) mensagens().informar(texto);
        // A check that finds nothing says so: a command that shows nothing looks broken.
        else mensagens().informar(QStringLiteral("Todos os produtos ativos têm NCM."));
    });
}
}

void concluirPendenciasFiscaisSemBloquear(int prazoConsultaMs)
{
    // Passing qApp as the context makes the continuation run on the application's thread, which it
    // needs because it opens messages and windows.
    concluirPendenciasFiscaisEmTarefa(prazoConsultaMs).then(qApp, [](const ResumoPendenciasFiscais& r) {
        const QString texto = textoPendenciasFiscais(r);
        if (!texto.isEmpty()) mensagens().informar(texto);
        // Then each document authorised for a sale that did not take it, for the operator to settle.
        resolverNotasSemVenda([](const TentativaFiscal& t) {
            // The sale and the key must be set before exec, which blocks until the operator closes
            // the window. The answer tells resolverNotasSemVenda whether the cancellation was
            // confirmed.
            TformCancelarNF f(QApplication::activeWindow());
            f.comercioid = t.comercioid;
            f.chavenfe = t.chave;
            f.exec();
            return f.confirmado();
        });
    });
}

void registrarJanelasFiscal()
{
    // Each factory builds a new window with pai as its Qt parent; the parameters map and the third
    // argument are not used by these windows.
    ganchosMenu().registrarJanela(QStringLiteral("TformOperacoesFiscaisPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformOperacoesFiscaisPesquisa(pai);
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformEmitente"), [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformEmitente(pai);
    });
    registrarEmissaoFiscal();
    ganchosMenu().registrarJanela(QStringLiteral("TformFiscalInutilizarNFe"), [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformFiscalInutilizarNFe(pai);
    });
    ganchosMenu().registrarJanela(QStringLiteral("TformCartaCorrecao"), [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformCartaCorrecao(pai);
    });
    ganchosMenu().registrarJanela(QStringLiteral("TformFiscalExplorarNotas"), [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformFiscalExplorarNotas(pai);
    });
}

// A counter that dies in the middle of a sale: it opens a point-of-sale sale, adds one unit of
// a price, optionally pays it in cash, tells the sale's id on its output and then waits to be
// killed (the test sends SIGKILL), so nothing after the payment ever runs.
// Arguments: program folder, database file (embedded), company, property, price, "pago" or
// "aberto", cash register.
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/balcao/funcaoPDV.h"
#include "support/processoFilho.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 8) return 2;
    if (!abrirBancoDoFilho(a[1], a[2])) return 1;
    QString erro;
    SessaoGlobal.empresaId = a[3];
    SessaoGlobal.imovelId = a[4];
    SessaoGlobal.usuarioId = QStringLiteral("U1");

    const QString venda = novoId();
    if (!pdvNovaVenda(venda, &erro)) return 3;
    LinhaProdutoComercio linha;
    linha.id = novoId();
    linha.comercioId = venda;
    linha.precoId = a[5];
    {
        QSqlQuery q(formBanco().Banco());
        q.prepare(QStringLiteral("SELECT \"itemid\" FROM \"itensprecos\" WHERE \"id\" = ?"));
        q.addBindValue(a[5]);
        if (!q.exec() || !q.next()) return 4;
        linha.itemId = q.value(0).toString();
    }
    if (comercioIncluirLinha(linha, &erro) != ResultadoLinha::Gravada) return 5;
    const TotaisPDV t = pdvCalcularTotais(venda);
    if (a[6] == QLatin1String("pago")) {
        // As the payment dialog fills a cash payment of a sale.
        const PredefinicaoPagamento pre = predefinicaoPagamento(0, QStringLiteral("DINHEIRO"));
        PagamentoComercio pg;
        pg.comercioid = venda;
        pg.operacao = pre.operacao;
        pg.categoria = pre.categoria;
        pg.formadepagamento = QStringLiteral("DINHEIRO");
        pg.descricao = descricaoPagamento(pg.formadepagamento, venda, QStringLiteral("CAIXA"));
        pg.valor = t.total;
        pg.caixaid = a[7];
        if (!gravarPagamento(pg, &erro)) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(erro));
            return 6;
        }
    }
    std::printf("%s\n", qPrintable(venda));
    std::fflush(stdout);
    for (;;) QThread::sleep(60);
}

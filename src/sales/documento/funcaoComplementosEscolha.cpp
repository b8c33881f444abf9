#include "sales/documento/funcaoComplementosEscolha.h"

#include "core/data/funcaoExecutarSQL.h"
#include "core/erros.h"
#include "core/text/funcaoMoeda.h"
#include "registers/funcaoComplementos.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
int contagem(const EscolhasComplementos& escolhas, int grupo, int opcao)
{
    if (grupo < 0 || grupo >= escolhas.size() || opcao < 0 || opcao >= escolhas[grupo].size()) return 0;
    return qMax(0, escolhas[grupo][opcao]);
}
}

double OpcaoComplemento::preco() const { return precoDoVinculo(preconovo, venda); }

QString OpcaoComplemento::descricao() const { return nomenovo.trimmed().isEmpty() ? itemnome : nomenovo; }

QString OpcaoComplemento::texto() const
{
    QString t;
    if (quantidade > 1) t = QString::number(quantidade) + QStringLiteral("x ");
    t += descricao();
    if (preco() > 0) {
        try {
            t += QStringLiteral(" (") + floatParaMoeda(arredondarDinheiro(quantidade * preco())) + QLatin1Char(')');
        } catch (const ErroConversao&) {
        }
    }
    return t;
}

ModoGrupoComplemento GrupoComplemento::modo() const
{
    if (minimo == 1 && maximo == 1) return ModoGrupoComplemento::Radio;
    if (diversos == 1) return ModoGrupoComplemento::Quantidade;
    return ModoGrupoComplemento::Marcar;
}

QString GrupoComplemento::titulo(const QString& categoriaItem) const
{
    if (!categoriaItem.isEmpty() && id == categoriaItem) return QStringLiteral("Complementos");
    return descricao.trimmed().isEmpty() ? nome : descricao;
}

bool carregarGruposComplementos(const QSqlDatabase& db, const QString& precoId, QList<GrupoComplemento>* grupos,
                                QString* erro)
{
    grupos->clear();
    ConsultaPreparada q(db);
    if (!q.executar(QStringLiteral(
                      "SELECT c.\"id\", c.\"nome\", c.\"descricao\", c.\"tipo\", c.\"ordem\", c.\"minimo\", c.\"maximo\", "
                      "c.\"diversos\" FROM \"categorias\" c WHERE c.\"status\" = 1 AND EXISTS (SELECT 1 FROM "
                      "\"complementos\" k WHERE k.\"categoriaid\" = c.\"id\" AND k.\"status\" = 1 "
                      "AND (k.\"produtoprecoid\" = ? OR k.\"categoriaid\" = (SELECT i.\"categoriaid\" FROM "
                      "\"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" WHERE p.\"id\" = ?))) "
                      "ORDER BY c.\"tipo\", c.\"ordem\", c.\"nome\", c.\"id\""),
                  {precoId, precoId}, erro))
        return false;
    while (q.next()) {
        GrupoComplemento g;
        g.id = q.value(0).toString();
        g.nome = q.value(1).toString();
        g.descricao = q.value(2).toString();
        g.tipo = q.value(3).toInt();
        g.ordem = q.value(4).toInt();
        g.minimo = q.value(5).toInt();
        g.maximo = q.value(6).toInt();
        g.diversos = q.value(7).toInt();
        grupos->append(g);
    }
    q.finish();
    for (GrupoComplemento& g : *grupos) {
        if (!q.executar(QStringLiteral("SELECT i.\"id\", i.\"controlarentrega\", i.\"nome\", p.\"id\", p.\"nome\", "
                                     "p.\"compra\", p.\"venda\", k.\"preconovo\", k.\"nomenovo\", k.\"quantidade\" "
                                     "FROM \"complementos\" k JOIN \"itensprecos\" p ON p.\"id\" = k.\"precoid\" "
                                     "JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" WHERE k.\"categoriaid\" = ? "
                                     "AND k.\"status\" = 1 AND p.\"status\" = 1 AND i.\"status\" = 1 "
                                     "ORDER BY i.\"nome\", k.\"id\""),
                      {g.id}, erro))
            return false;
        while (q.next()) {
            OpcaoComplemento o;
            o.itemid = q.value(0).toString();
            o.controlarEntrega = q.value(1).toInt() == 1;
            o.itemnome = q.value(2).toString();
            o.precoid = q.value(3).toString();
            o.preconome = q.value(4).toString();
            o.compra = q.value(5).toDouble();
            o.venda = q.value(6).toDouble();
            o.preconovo = q.value(7).toDouble();
            o.nomenovo = q.value(8).toString();
            // A link stored without a quantity offers one unit.
            o.quantidade = q.value(9).isNull() ? 1 : q.value(9).toDouble();
            g.opcoes.append(o);
        }
        q.finish();
    }
    return true;
}

bool complementosObrigatorios(const QList<GrupoComplemento>& grupos)
{
    for (const GrupoComplemento& g : grupos)
        if (g.obrigatorio()) return true;
    return false;
}

int totalEscolhidoGrupo(const EscolhasComplementos& escolhas, int grupo)
{
    if (grupo < 0 || grupo >= escolhas.size()) return 0;
    int total = 0;
    for (int i = 0; i < escolhas[grupo].size(); ++i) total += contagem(escolhas, grupo, i);
    return total;
}

bool excedeMaximo(const GrupoComplemento& grupo, int total) { return grupo.maximo > 0 && total > grupo.maximo; }

QString mensagemMaximo(const GrupoComplemento& grupo)
{
    return QStringLiteral("Você pode escolher no máximo ") + QString::number(grupo.maximo) + QStringLiteral(" opções...");
}

int grupoAbaixoDoMinimo(const QList<GrupoComplemento>& grupos, const EscolhasComplementos& escolhas)
{
    for (int g = 0; g < grupos.size(); ++g)
        if (grupos[g].obrigatorio() && totalEscolhidoGrupo(escolhas, g) < grupos[g].minimo) return g;
    return -1;
}

QString mensagemMinimo(const GrupoComplemento& grupo, const QString& categoriaItem)
{
    return QStringLiteral("Ainda falta escolher algumas opções:\r *** ") + grupo.titulo(categoriaItem) +
           QStringLiteral(" *** \rMínimo: #") + QString::number(grupo.minimo);
}

QList<ComplementoLinha> complementosEscolhidos(const QList<GrupoComplemento>& grupos, const EscolhasComplementos& escolhas,
                                               double quantidadePrincipal)
{
    QList<ComplementoLinha> r;
    for (int g = 0; g < grupos.size(); ++g) {
        for (int o = 0; o < grupos[g].opcoes.size(); ++o) {
            const int n = contagem(escolhas, g, o);
            if (n <= 0) continue;
            const OpcaoComplemento& op = grupos[g].opcoes[o];
            r.append({op.precoid, op.descricao(), arredondarQuantidade(n * op.quantidade * quantidadePrincipal),
                      op.compra, arredondarDinheiro(op.preco()), op.controlarEntrega});
        }
    }
    return r;
}

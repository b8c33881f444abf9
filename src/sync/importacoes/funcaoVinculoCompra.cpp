#include "sync/importacoes/funcaoVinculoCompra.h"

#include "core/data/funcaoExecutarSQL.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formatoRegional.h"
#include "core/text/funcaoMD5.h"
#include "core/text/funcaoMoeda.h"

#include <QHash>
#include <QLocale>
#include <cmath>
#include <QSqlQuery>

namespace {
void definirErro(QString* erro, const QString& texto)
{
    if (erro) *erro = texto;
}

// What a link copies from the price and its item.
struct Candidato
{
    QString precoId;
    int tipo = 0;
    QString categoriaId, icmscsosn, icmsorigem, unidade, nome;
    QVariant conversao;
    double venda = 0, compra = 0;
};

const QString kConsultaCandidatos = QStringLiteral(
    "SELECT p.\"id\", i.\"tipo\", i.\"categoriaid\", p.\"icmscsosn\", p.\"icmsorigem\", p.\"compraconversao\", "
    "i.\"unidade\", i.\"nome\", p.\"venda\", p.\"compra\", i.\"compradescricaomd5\", i.\"barras\", p.\"barras\", "
    "p.\"comprabarras\" FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
    "WHERE p.\"status\" = 1 AND i.\"status\" = 1");

Candidato lerCandidato(const QSqlQuery& q)
{
    Candidato c;
    c.precoId = q.value(0).toString();
    c.tipo = q.value(1).toInt();
    c.categoriaId = q.value(2).toString();
    c.icmscsosn = q.value(3).toString();
    c.icmsorigem = q.value(4).toString();
    c.conversao = q.value(5);
    c.unidade = q.value(6).toString();
    c.nome = q.value(7).toString();
    c.venda = q.value(8).toDouble();
    c.compra = q.value(9).toDouble();
    return c;
}

void aplicarCandidato(LinhaCompra& l, const Candidato& c, BasePreco base)
{
    l.definir("precoid", c.precoId);
    l.definir("tipo", c.tipo);
    l.definir("categoriaid", c.categoriaId);
    l.definir("icmscsosn", c.icmscsosn);
    l.definir("icmsorigem", c.icmsorigem);
    l.definir("conversaofator", c.conversao.isNull() ? QVariant() : QVariant(c.conversao.toDouble()));
    l.definir("vendaunidade", c.unidade);
    l.definir("itemnome", c.nome);
    l.definir("vendavatual", c.venda);
    l.definir("compravatual", c.compra);
    if (base == BasePreco::Manter) l.definir("vendavunitario", c.venda);
}

bool semCodigoBarras(const QString& barras)
{
    const QString b = barras.trimmed();
    return b.isEmpty() || b.compare(QLatin1String("SEM GTIN"), Qt::CaseInsensitive) == 0;
}
}

double margemDigitada(const QString& texto)
{
    bool ok = false;
    const double v = localeBR().toDouble(texto.trimmed(), &ok);
    return ok ? v / 100 : 0;
}

bool vincularAutomaticamente(const QSqlDatabase& db, QList<LinhaCompra>& linhas, BasePreco base, QString* erro)
{
    if (linhas.isEmpty()) return true;
    // First the keys of the whole catalogue, short texts only; then the columns a link copies,
    // for the matched prices alone.
    const QString chaves = QStringLiteral(
        "SELECT p.\"id\", i.\"nome\", i.\"compradescricaomd5\", i.\"barras\", p.\"barras\", p.\"comprabarras\" "
        "FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" WHERE p.\"status\" = 1 AND i.\"status\" = 1");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString motivo;
    if (!executarSQL(q, chaves, {}, &motivo)) {
        definirErro(erro, QStringLiteral("Erro #430 ao vincular item. ") + motivo + "\n" + chaves);
        return false;
    }
    QHash<QString, QString> porNome, porDigest, porBarras;
    while (q.next()) {
        const QString preco = q.value(0).toString();
        const QString nome = q.value(1).toString();
        if (!nome.isEmpty() && !porNome.contains(nome)) porNome.insert(nome, preco);
        const QString digest = q.value(2).toString();
        if (!digest.isEmpty() && !porDigest.contains(digest)) porDigest.insert(digest, preco);
        for (int col : {3, 4, 5}) {
            const QString b = q.value(col).toString();
            if (!b.isEmpty() && !porBarras.contains(b)) porBarras.insert(b, preco);
        }
    }
    q.finish();
    QStringList achados; // the price of each line, empty when none
    QStringList precos;
    for (const LinhaCompra& l : linhas) {
        const QString descricao = l.texto("descricao");
        QString achado;
        if (const QString nome = descricaoStaging(descricao); porNome.contains(nome)) achado = porNome.value(nome);
        else if (const QString d = gerarMD5(descricao, 1); porDigest.contains(d)) achado = porDigest.value(d);
        else if (const QString b = l.texto("barras"); !semCodigoBarras(b) && porBarras.contains(b))
            achado = porBarras.value(b);
        achados << achado;
        if (!achado.isEmpty() && !precos.contains(achado)) precos << achado;
    }
    QHash<QString, Candidato> candidatos;
    constexpr int kPorConsulta = 100;
    for (qsizetype inicio = 0; inicio < precos.size(); inicio += kPorConsulta) {
        const QStringList parte = precos.mid(inicio, kPorConsulta);
        QVariantList valores;
        for (const QString& p : parte) valores << p;
        const QString sql = kConsultaCandidatos + QStringLiteral(" AND p.\"id\" IN (") +
                            QStringList(parte.size(), QStringLiteral("?")).join(", ") + ")";
        if (!executarSQL(q, sql, valores, &motivo)) {
            definirErro(erro, QStringLiteral("Erro #430 ao vincular item. ") + motivo + "\n" + sql);
            return false;
        }
        while (q.next()) {
            const Candidato c = lerCandidato(q);
            candidatos.insert(c.precoId, c);
        }
        q.finish();
    }
    for (int i = 0; i < linhas.size(); ++i) {
        const auto c = candidatos.constFind(achados.at(i));
        if (c == candidatos.cend()) continue;
        LinhaCompra& l = linhas[i];
        aplicarCandidato(l, *c, base);
        l.definir("vendaquantidade", l.numero("compraquantidade") * l.numero("conversaofator"));
    }
    return true;
}

bool vincularPreco(const QSqlDatabase& db, LinhaCompra& linha, const QString& precoId, BasePreco base, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!executarSQL(q, kConsultaCandidatos.section(QStringLiteral(" WHERE "), 0, 0) + QStringLiteral(" WHERE p.\"id\" = ?"),
                     {precoId}, erro))
        return false;
    if (!q.next()) {
        definirErro(erro, QStringLiteral("O preço escolhido não foi encontrado."));
        return false;
    }
    aplicarCandidato(linha, lerCandidato(q), base);
    return true;
}

void recalcularLinha(LinhaCompra& l, double margem, BasePreco base)
{
    const double f = l.numero("conversaofator");
    if (f == 0) return;
    const double qCompra = l.numero("compraquantidade");
    const double qVenda = arredondarQuantidade(qCompra * f);
    l.definir("vendaquantidade", qVenda);
    const double convUnitario = floatLimitarCasas(9, l.numero("compravunitario") / f);
    l.definir("conversaovunitario", convUnitario);
    l.definir("conversaovtotal", floatLimitarCasas(9, l.numero("compravtotal") / f));
    auto porUnidade = [&](const char* coluna) {
        return qCompra != 0 ? floatLimitarCasas(9, l.numero(QLatin1String(coluna)) / qCompra / f) : 0.0;
    };
    l.definir("vendavimpostos", porUnidade("compravimpostos"));
    l.definir("vendavacrescimos", porUnidade("compravacrescimos"));
    l.definir("vendavdescontos", porUnidade("compravdescontos"));
    const double custo = floatLimitarCasas(
        9, l.numero("compracunitario") / f * (l.numero("vendapincidencia") / 100 + 1) + l.numero("vendavincidencia"));
    l.definir("vendacunitario", custo);
    l.definir("vendactotal", floatLimitarCasas(9, qVenda * custo));
    double preco = 0;
    switch (base) {
    case BasePreco::Custo: preco = arredondarDinheiro(custo * margem + custo); break;
    case BasePreco::Compra: preco = arredondarDinheiro(convUnitario * margem + convUnitario); break;
    case BasePreco::Manter: preco = l.numero("vendavatual"); break;
    }
    l.definir("vendavunitario", preco);
    l.definir("vendavtotal", arredondarDinheiro(qVenda * preco));
}

bool somarIncidencia(LinhaCompra& linha, const QString& digitado)
{
    bool ok = false;
    const double v = localeBR().toDouble(digitado.trimmed(), &ok);
    if (!ok) return false;
    linha.definir("vendapincidencia", linha.numero("vendapincidencia") + v);
    return true;
}

void definirPrecoVenda(LinhaCompra& linha, double preco)
{
    linha.definir("vendavunitario", preco);
    linha.definir("vendavtotal", arredondarDinheiro(linha.numero("vendaquantidade") * preco));
}

void aplicarIncidenciasDaPrimeira(QList<LinhaCompra>& linhas, double margem, BasePreco base)
{
    if (linhas.isEmpty()) return;
    const QVariant fixa = linhas.first().valor("vendavincidencia");
    const QVariant percentual = linhas.first().valor("vendapincidencia");
    for (LinhaCompra& l : linhas) {
        l.definir("vendavincidencia", fixa);
        l.definir("vendapincidencia", percentual);
        recalcularLinha(l, margem, base);
    }
}

void aplicarUnidadeCompra(QList<LinhaCompra>& linhas)
{
    for (LinhaCompra& l : linhas) {
        if (l.numero("conversaofator") == 0) l.definir("conversaofator", 1.0);
        if (l.vazio("vendaunidade")) l.definir("vendaunidade", l.texto("compraunidade"));
    }
}

void redefinirConversao(QList<LinhaCompra>& linhas, double margem, BasePreco base)
{
    for (LinhaCompra& l : linhas) {
        l.definir("conversaofator", 1.0);
        recalcularLinha(l, margem, base);
    }
}

void marcarNaoVinculados(QList<LinhaCompra>& linhas)
{
    for (LinhaCompra& l : linhas)
        if (l.vazio("precoid")) l.definir("cadastrar", 1);
}

ValidacaoCompra validarLinhasCompra(const QList<LinhaCompra>& linhas)
{
    ValidacaoCompra v;
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaCompra& l = linhas.at(i);
        QString mensagem;
        if (l.texto("vendaunidade").trimmed().isEmpty())
            mensagem = QStringLiteral("Você deve informar a unidade de venda de cada produto.");
        else if (l.numero("conversaofator") == 0)
            mensagem = QStringLiteral("O fator de conversão do produto não pode ser zero.");
        else if (l.vazio("precoid") && l.valor("cadastrar").toInt() != 1)
            mensagem = QStringLiteral("Você deve vincular um produto ou escolher a opção \"Cadastrar\" para os produtos "
                                      "ainda não vinculados no Sistema.");
        if (!mensagem.isEmpty()) {
            v = {false, i, mensagem, QStringLiteral("Erro de validação no produto: ") + l.texto("descricao")};
            return v;
        }
        if (!(l.numero("vendavunitario") > 0)) {
            v = {false, i, QStringLiteral("Você informar o preço de venda de cada produto!"), {}};
            return v;
        }
    }
    return v;
}

double somaDasLinhas(const QList<LinhaCompra>& linhas, const QString& coluna)
{
    double soma = 0;
    for (const LinhaCompra& l : linhas) soma += l.numero(coluna);
    return soma;
}

QString textoSomaDasLinhas(double soma)
{
    QLocale l = localeBR();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(std::round(soma * 100) / 100, 'f', QLocale::FloatingPointShortest);
}

QList<QPair<QString, QString>> categoriasPrecificacao(const QSqlDatabase& db, const QString& empresaId, QString* erro)
{
    QList<QPair<QString, QString>> r;
    QSqlQuery q(db);
    if (!executarSQL(q,
                     QStringLiteral("SELECT \"id\", \"nome\" FROM \"categorias\" WHERE \"status\" = ? AND \"empresaid\" = ? "
                                    "AND \"tipo\" IN (?, ?, ?, ?) ORDER BY \"ordem\", \"nome\""),
                     {1, empresaId, QStringLiteral("produtos"), QStringLiteral("complementos"), QStringLiteral("insumos"),
                      QStringLiteral("itenspatrimoniais")},
                     erro))
        return r;
    while (q.next()) r.append({q.value(0).toString(), q.value(1).toString()});
    return r;
}

QString enderecoConsultaNFeOnline()
{
    return lerINIString(QStringLiteral("ImportarXML"), QStringLiteral("EnderecoConsultaOnline"), kArquivoConfigLocal,
                        QStringLiteral("https://www.nfe.fazenda.gov.br/portal/consultaRecaptcha.aspx?tipoConsulta=resumo"
                                       "&tipoConteudo=7PhJ+gAVw2g="));
}

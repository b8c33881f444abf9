/*
 * Reads, checks and stores commission percentages. lerPercentual is the gate for typed text: it
 * turns it into a number between 0 and 100 or explains the refusal. gravarComissaoLancamentos uses
 * it before saving the company's setting, while aplicarComissaoItens takes a finished number and
 * writes it to the company's items.
 */
#include "finance/lancamentos/funcaoComissao.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/funcaoConfiguracoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/erros.h"
#include "core/text/formato/funcaoMoeda.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}
}

// Traced: " 7,5 " is trimmed to "7,5" and gives 7.5. Both 0 and 100 are accepted; "-1" and "100,5"
// are refused, each with its own message.
std::optional<double> lerPercentual(const QString& texto, const QString& vazio, QString* erro)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        definirErro(erro, vazio);
        return std::nullopt;
    }
    double v = 0;
    try {
        // Digits and one comma (or point) only: no currency symbol belongs in a percentage.
        if (t.contains(u'R') || t.contains(u'$') || t.contains(u'r')) throw ErroConversao(t);
        v = moedaParaFloat(t);
    } catch (const ErroConversao&) {
        definirErro(erro, QStringLiteral("O valor \"") + t + QStringLiteral("\" não é um número válido."));
        return std::nullopt;
    }
    if (v < 0) {
        definirErro(erro, QStringLiteral("O valor precisa ser maior ou igual a zero. Não pode ser negativo."));
        return std::nullopt;
    }
    if (v > 100) {
        definirErro(erro, QStringLiteral("O valor não pode ser maior que 100."));
        return std::nullopt;
    }
    return v;
}

QString comissaoLancamentosGravada(const QString& empresaId)
{
    return lerConfiguracao(QString::fromLatin1(kConfiguracaoComissao), empresaId, QString());
}

bool gravarComissaoLancamentos(const QString& texto, const QString& empresaId, QString* erro)
{
    const QString vazio = QStringLiteral("Você deve informar um valor, caso queira zerar a comissão pode colocar \"0\".");
    if (!lerPercentual(texto, vazio, erro)) return false;
    // The trimmed text is stored, not the number, so comissaoLancamentosGravada gives back what
    // the user typed.
    if (!gravarConfiguracao(QString::fromLatin1(kConfiguracaoComissao), texto.trimmed(), empresaId)) {
        definirErro(erro, QStringLiteral("Não foi possível gravar a comissão."));
        return false;
    }
    return true;
}

// Expects a percentage already between 0 and 100, as lerPercentual returns it.
bool aplicarComissaoItens(double percentual, const QString& empresaId, QString* erro)
{
    QSqlDatabase db = formBanco().Banco();
    QVariantMap campos{{"comissao", percentual}};
    // The map exists to receive the stamp; dataupdate and sincronizado are read back from it so
    // the changed items carry the usual marks of a write.
    carimbarLinha(campos, db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE \"itens\" SET \"comissao\" = ?, \"dataupdate\" = ?, \"sincronizado\" = ? "
                             "WHERE \"empresaid\" = ?"));
    q.addBindValue(percentual);
    q.addBindValue(campos.value("dataupdate"));
    q.addBindValue(campos.value("sincronizado"));
    q.addBindValue(empresaId);
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    return true;
}

QString textoPercentualGravado(double percentual) { return floatParaTextoSQL(percentual); }

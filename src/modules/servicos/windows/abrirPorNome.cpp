#include "modules/servicos/windows/abrirPorNome.h"

#include "core/ganchos.h"
#include "core/text/funcaoUUID.h"

#include <QDialog>

#include <memory>

bool janelaRegistrada(const QString& nome) { return static_cast<bool>(ganchos().menu.janela(nome)); }

bool abrirJanelaRegistrada(QWidget* pai, const QString& nome, const QVariantMap& predefinicoes, bool manter)
{
    const GanchosMenu::CriarJanela criar = ganchos().menu.janela(nome);
    if (!criar) return false;
    QWidget* janela = criar(pai, predefinicoes, nullptr);
    if (!janela) return false;
    if (auto* dialogo = qobject_cast<QDialog*>(janela)) dialogo->exec();
    if (!manter) delete janela;
    return true;
}

void abrirNovaNegociacao(QWidget* pai, int tipo, const QString& contratoid, const QString& projetoid)
{
    abrirJanelaRegistrada(pai, kJanelaVenda,
                          {{QStringLiteral("id"), novoId()},
                           {QStringLiteral("tipo"), tipo},
                           {QStringLiteral("subtipo"), 0},
                           {QStringLiteral("comanda"), QString()},
                           {QStringLiteral("identificacao"), QString()},
                           {QStringLiteral("pessoaid"), QString()},
                           {QStringLiteral("contratoid"), contratoid},
                           {QStringLiteral("projetoid"), projetoid}},
                          true);
}

QVariantMap predefinicoesExtrato()
{
    QVariantMap p;
    for (const char* caixa : {"checkTransferencia", "checkCredito", "checkDebito", "checkReceber", "checkPagar"})
        p.insert(QString::fromLatin1(caixa), true);
    return p;
}

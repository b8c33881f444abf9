/*
 * Builds the dialog in code: two buttons on top, a memo in the middle and the close button below.
 * Each action runs directly in its button's slot on the main connection and is handed
 * escritorLog(), so its progress lines end up in the memo. A failed check is told in the memo, a
 * failed sync restart in a message.
 */
#include "schema/windows/uVerificarCamposSQLite.h"

#include "core/text/formato/formatoRegional.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "schema/tabelas/funcaoVerificarTodosCamposSQLite.h"
#include "sync/funcaoReiniciarSync.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {
QString agoraTexto() { return localeBR().toString(QDateTime::currentDateTime(), QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

QPushButton* botao(const QString& texto, const char* nome, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    // Push buttons in a QDialog are auto-default, so Enter could click one; turning it off keeps a
    // stray Enter from starting a pass.
    b->setAutoDefault(false);
    return b;
}
}

TformVerificarCamposSQLite::TformVerificarCamposSQLite(QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("formVerificarCamposSQLite"));
    setWindowTitle(QStringLiteral(".:: Ferramenta Avançada de Verificação de Campos Nas Tabelas ::."));
    // Adds the maximised flag to the state without showing the window, so it can be built and left
    // hidden.
    setWindowState(windowState() | Qt::WindowMaximized);

    auto* topo = new QWidget(this);
    auto* lt = new QHBoxLayout(topo);
    m_verificar = botao(QStringLiteral("Verificar"), "btnVerificar", topo);
    m_reiniciarSync = botao(QStringLiteral("Reinciar Sync"), "btnReiniciarSync", topo);
    lt->addWidget(m_verificar);
    lt->addStretch();
    lt->addWidget(m_reiniciarSync);

    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("log"));
    m_log->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: navy; color: white; }"));
    m_log->setPlainText(QStringLiteral("Clique para verificar se está tudo certo com os campos \ndas \nsuas \ntabelas..."));

    auto* rodape = new QWidget(this);
    auto* lr = new QHBoxLayout(rodape);
    m_fechar = botao(QStringLiteral("Fechar Janela [ESC]"), "btnFecharJanela", rodape);
    lr->addWidget(m_fechar);
    lr->addStretch();

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(topo);
    // The stretch of 1 gives the memo the spare height; the two bars keep their own.
    l->addWidget(m_log, 1);
    l->addWidget(rodape);

    connect(m_verificar, &QPushButton::clicked, this, &TformVerificarCamposSQLite::verificar);
    connect(m_reiniciarSync, &QPushButton::clicked, this, &TformVerificarCamposSQLite::reiniciarSync);
    // QDialog also answers Esc with reject(), so the key named in the caption and the button end
    // the dialog the same way.
    connect(m_fechar, &QPushButton::clicked, this, &QDialog::reject);
}

EscritorLog TformVerificarCamposSQLite::escritorLog()
{
    // The writer holds the memo itself, which is a child of this window, so it must not be called
    // after the window is destroyed.
    QPlainTextEdit* memo = m_log;
    return [memo](const QString& linha) { memo->appendPlainText(linha); };
}

void TformVerificarCamposSQLite::verificar()
{
    m_log->appendPlainText(agoraTexto() + " - Verificando...");
    QString erro;
    // The pass writes its own lines between the opening line and the closing one. On failure the
    // closing line carries the error text and no time.
    if (VerificarTodosCamposSQLite(formBanco().Banco(), escritorLog(), &erro))
        m_log->appendPlainText(agoraTexto() + " - Concluído...");
    else
        m_log->appendPlainText("Erro ao verificar campos: " + erro);
}

void TformVerificarCamposSQLite::reiniciarSync()
{
    QString erro;
    // Success shows no message; what the user sees then is whatever was written through the
    // writer.
    if (!ReiniciarSync(formBanco().Banco(), escritorLog(), 0, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível reiniciar a sincronização."), erro));
}

#include "core/windows/acesso/uLoginFirebase.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/acoesControle.h"

#include <algorithm>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {
// E-mail addresses are kept in lower case, however they are typed or pasted.
class ValidadorMinusculas final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& texto, int&) const override
    {
        texto = texto.toLower();
        return Acceptable;
    }
};
}

TformLoginFirebase::TformLoginFirebase(QWidget* parent)
    : TformDialogoBase(QStringLiteral("formLoginFirebase"), parent, Opcoes{.guardarPosicao = false},
                       Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                           | Qt::WindowCloseButtonHint)
{
    // The order servers do not load the system's name: their own name then.
    const QString sistema = lerSessao(&TSessaoGlobal::sistemaNome).trimmed();
    setWindowTitle(".:: " + (sistema.isEmpty() ? QCoreApplication::applicationName() : sistema) + " :: Login do Administrador - v"
                   + obterVersaoExe() + " ::.");

    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setAlignment(Qt::AlignCenter);
    const QIcon icone = QApplication::windowIcon();
    if (!icone.isNull()) m_image1->setPixmap(icone.pixmap(96, 96));

    auto* label1 = new QLabel(QStringLiteral("E-mail (Administrador)"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_edEmail = new QLineEdit(this);
    m_edEmail->setObjectName(QStringLiteral("edEmail"));
    m_edEmail->setPlaceholderText(QStringLiteral("Digite o e-mail da conta de administrador..."));
    m_edEmail->setToolTip(m_edEmail->placeholderText());
    m_edEmail->setValidator(new ValidadorMinusculas(m_edEmail));
    label1->setBuddy(m_edEmail);

    auto* label2 = new QLabel(QStringLiteral("Senha (Administrador)"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    m_edSenha = new QLineEdit(this);
    m_edSenha->setObjectName(QStringLiteral("edSenha"));
    m_edSenha->setEchoMode(QLineEdit::Password);
    m_edSenha->setPlaceholderText(QStringLiteral("Digite a senha do administrador..."));
    m_edSenha->setToolTip(m_edSenha->placeholderText());
    label2->setBuddy(m_edSenha);

    m_bntEntrar = new QPushButton(QStringLiteral("Efetuar Login ( Administrador )"), this);
    m_bntEntrar->setObjectName(QStringLiteral("bntEntrar"));
    m_btnCriarConta = new QPushButton(QStringLiteral("Criar Conta"), this);
    m_btnCriarConta->setObjectName(QStringLiteral("btnCriarConta"));
    m_btnCriarConta->setFocusPolicy(Qt::ClickFocus);
    m_btnRecuperarSenha = new QPushButton(QStringLiteral("Recuperar Senha?"), this);
    m_btnRecuperarSenha->setObjectName(QStringLiteral("btnRecuperarSenha"));
    m_btnRecuperarSenha->setFocusPolicy(Qt::ClickFocus);
    // Enter is handled by the edits themselves; no button answers it on the dialog's behalf.
    for (QPushButton* b : {m_bntEntrar, m_btnCriarConta, m_btnRecuperarSenha}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_image1);
    layout->addWidget(label1);
    layout->addWidget(m_edEmail);
    layout->addWidget(label2);
    layout->addWidget(m_edSenha);
    layout->addWidget(m_bntEntrar);
    auto* linha = new QHBoxLayout;
    linha->addWidget(m_btnCriarConta);
    linha->addStretch();
    linha->addWidget(m_btnRecuperarSenha);
    layout->addLayout(linha);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The fixed size follows the contents: each edit is as wide as its whole placeholder.
    for (QLineEdit* e : {m_edEmail, m_edSenha}) {
        const QMargins m = e->textMargins();
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(e->placeholderText()) + m.left() + m.right() + 24);
    }
    // The window is as wide as its contents: they are made wide enough for its caption to show
    // whole in the title bar, with room for the bar's buttons.
    const int titulo = fontMetrics().horizontalAdvance(windowTitle()) + 160;
    m_edEmail->setMinimumWidth(std::max(m_edEmail->minimumWidth(), titulo));
    setMinimumWidth(380);

    // Enter in the password logs in once both are filled; it is never passed on. The standard
    // behaviour gives the other keys and colours.
    aoEnter(m_edSenha, [this](Qt::KeyboardModifiers) {
        if (!m_edEmail->text().isEmpty() && !m_edSenha->text().isEmpty()) {
            m_bntEntrar->setFocus();
            bntEntrarClick();
        }
        return true;
    });
    connect(m_bntEntrar, &QPushButton::clicked, this, &TformLoginFirebase::bntEntrarClick);
    connect(m_btnCriarConta, &QPushButton::clicked, this, &TformLoginFirebase::btnCriarContaClick);
    connect(m_btnRecuperarSenha, &QPushButton::clicked, this, &TformLoginFirebase::btnRecuperarSenhaClick);
}

void TformLoginFirebase::showEvent(QShowEvent* evento)
{
    TformDialogoBase::showEvent(evento);
    if (m_edEmail->text().isEmpty())
        m_edEmail->setText(lerINIString(QStringLiteral("Quorvel"), QStringLiteral("Firebaseemail"),
                                      kArquivoConfigLocal, QString()));
    // The logo is the program's; a reseller's branding goes without it.
    m_image1->setVisible(lerSessao(&TSessaoGlobal::revendaUid).isEmpty() && !m_image1->pixmap().isNull());
}

void TformLoginFirebase::bntEntrarClick() { aplicar(m_logica.entrar(m_edEmail->text(), m_edSenha->text())); }

void TformLoginFirebase::btnCriarContaClick() { aplicar(m_logica.criarConta(m_edEmail->text(), m_edSenha->text())); }

void TformLoginFirebase::btnRecuperarSenhaClick() { aplicar(m_logica.recuperarSenha(m_edEmail->text())); }

void TformLoginFirebase::aplicar(const LoginFirebaseLogica::Resultado& r)
{
    if (m_edEmail->text() != r.email) m_edEmail->setText(r.email);
    if (r.desabilitarRecuperarSenha) m_btnRecuperarSenha->setEnabled(false);
    if (r.fechar) {
        accept();
        return;
    }
    if (r.foco == LoginFirebaseLogica::Campo::Email) m_edEmail->setFocus();
    else if (r.foco == LoginFirebaseLogica::Campo::Senha) m_edSenha->setFocus();
}

/*
 * Logs an employee in with a CPF or e-mail and a password, or hands over to the administrator
 * login. The first show fills in the remembered login and may submit it by itself. bntEntrarClick
 * passes the fields to efetuarLoginFuncionario and turns its result into a focus change, the
 * administrator login or a queued close. Closing ends in done(), which judges by the user id in
 * the session and by m_tentativaFalhou whether the program may go on. m_fechando blocks further
 * logins while a close is pending.
 */
#include "core/windows/acesso/uLoginFuncionario.h"

#include "core/text/formato/formatoRegional.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/access/ganchosAcesso.h"
#include "core/mensagens.h"
#include "core/access/uLoginFuncionarioLogica.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/acoesControle.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The hook is called without a test, unlike encerrarPrograma in done(), so it must be set before
// anyone tries to log in.
void ocultarMenus() { ganchosLoginFuncionario().ocultarMenus(); }
}

TformLoginFuncionario::TformLoginFuncionario(QWidget* parent)
    : TformDialogoBase(QStringLiteral("formLoginFuncionario"), parent, Opcoes{.guardarPosicao = false},
                       Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setModal(true);
    setWindowTitle(".:: Efetuar Login - Funcionário - v" + obterVersaoExe() + " ::.");

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    // Without a window icon this pixmap is null, and showEvent then hides the label.
    Image1->setPixmap(QApplication::windowIcon().pixmap(64, 64)); // the program's logo

    const QString nome = lerSessao(&TSessaoGlobal::sistemaNome);
    lbtitulo = new QLabel(nome.isEmpty() ? QStringLiteral("Quorvel") : nome, this);
    lbtitulo->setObjectName(QStringLiteral("lbtitulo"));
    lbtitulo->setAlignment(Qt::AlignCenter);
    QFont f = lbtitulo->font();
    // Relative to the window's own font: 9 points become 15.
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    lbtitulo->setFont(f);

    Image2 = new QToolButton(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setAutoRaise(true);
    // Keeps the administrator button out of the Tab order, so the keyboard path runs through the
    // login fields.
    Image2->setFocusPolicy(Qt::NoFocus);
    Image2->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    Image2->setIconSize(QSize(32, 32));
    Image2->setToolTip(QStringLiteral("Login do Administrador"));
    connect(Image2, &QToolButton::clicked, this, &TformLoginFuncionario::Image2Click);

    auto* Label1 = new QLabel(QStringLiteral("CPF ou E-mail"), this);
    edLogin = new QLineEdit(this);
    edLogin->setObjectName(QStringLiteral("edLogin"));
    edLogin->setPlaceholderText(QStringLiteral("Digite seu CPF ou Email"));
    edLogin->setToolTip(edLogin->placeholderText());
    // Logins are always lower case.
    connect(edLogin, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited comes from typing and pasting, not from setText, so the correction below does
        // not call this again. For the same reason a login filled in by code is left as it is.
        const QString m = localeBR().toLower(t);
        if (m == t) return;
        // Read before setText, which moves the cursor to the end. Typing B inside "ac" gives "aBc"
        // with the cursor at 2; the text becomes "abc" and the cursor returns to 2.
        const int pos = edLogin->cursorPosition();
        edLogin->setText(m);
        // The bound covers a lowered text of a different length, where the old position could lie
        // past the end.
        edLogin->setCursorPosition(qMin(pos, int(m.size())));
    });

    auto* Label2 = new QLabel(QStringLiteral("Senha"), this);
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    edSenha->setPlaceholderText(QStringLiteral("Digite sua senha..."));
    edSenha->setToolTip(edSenha->placeholderText());

    checkLembrarLogin = new QCheckBox(QStringLiteral("Não pedir login na próxima vez?"), this);
    checkLembrarLogin->setObjectName(QStringLiteral("checkLembrarLogin"));

    bntEntrar = new QPushButton(QStringLiteral("Efetuar Login"), this);
    bntEntrar->setObjectName(QStringLiteral("bntEntrar"));
    bntEntrar->setAutoDefault(true); // Enter on the focused button logs in
    connect(bntEntrar, &QPushButton::clicked, this, &TformLoginFuncionario::bntEntrarClick);

    Button2 = new QCommandLinkButton(QStringLiteral("Recuperar Senha?"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setFocusPolicy(Qt::NoFocus);
    Button2->setAutoDefault(false);
    connect(Button2, &QCommandLinkButton::clicked, this, &TformLoginFuncionario::Button2Click);

    auto* topo = new QHBoxLayout;
    topo->addWidget(Image1);
    topo->addWidget(lbtitulo, 1);
    topo->addWidget(Image2, 0, Qt::AlignTop);
    auto* corpo = new QVBoxLayout(this);
    corpo->addLayout(topo);
    corpo->addWidget(Label1);
    corpo->addWidget(edLogin);
    corpo->addWidget(Label2);
    corpo->addWidget(edSenha);
    corpo->addWidget(checkLembrarLogin);
    corpo->addWidget(bntEntrar);
    corpo->addWidget(Button2);
    setMinimumWidth(360);
    // Enter in the password field logs in once both are filled and never reaches the edit or
    // the dialog; elsewhere it moves on as in every window.
    aoEnter(edSenha, [this](Qt::KeyboardModifiers) {
        // With either field empty, Enter does nothing at all: no login is tried and no message
        // appears.
        if (!edLogin->text().isEmpty() && !edSenha->text().isEmpty()) {
            // The button has the focus during the attempt; a refused login then moves it to the
            // field to be corrected.
            bntEntrar->setFocus();
            bntEntrarClick();
        }
        return true;
    });
}

void TformLoginFuncionario::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Qt sends this event on each show. Loading the remembered login again would overwrite what
    // the user has typed.
    if (m_mostrada) return;
    m_mostrada = true;
    Image1->setVisible(!Image1->pixmap().isNull());
    if (!lerSessao(&TSessaoGlobal::revendaUid).isEmpty()) {
        // A reseller's branding goes without the program's logo.
        Image1->hide();
        lbtitulo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    carregarLoginLembrado();
}

// Fills the fields and, when both have text and the session has no user yet, submits them. With
// somebody already logged in the fields are filled but not sent. The zero timer lets showEvent
// finish first, since the login may open messages or close this window.
void TformLoginFuncionario::carregarLoginLembrado()
{
    const LoginLembrado l = lerLoginLembrado();
    checkLembrarLogin->setChecked(l.lembrar);
    edLogin->setText(l.login);
    edSenha->setText(l.senha);
    edLogin->setFocus();
    // Remembered login: log in at once, once the window is on screen.
    if (!edLogin->text().isEmpty() && !edSenha->text().isEmpty() && lerSessao(&TSessaoGlobal::usuarioId).isEmpty())
        QTimer::singleShot(0, this, &TformLoginFuncionario::bntEntrarClick);
}

void TformLoginFuncionario::bntEntrarClick()
{
    using R = ResultadoLoginFuncionario;
    // A shortcut or the automatic login can still arrive between the request to close and the
    // close itself; without this test it would start a second login.
    if (m_fechando) return;
    // Taken before the attempt, to tell later whether the administrator login changed the user.
    const QString idAntes = lerSessao(&TSessaoGlobal::usuarioId);
    // Spaces around the login are removed in the field itself, so the user sees what is sent. The
    // password goes unchanged.
    if (!edLogin->text().isEmpty()) edLogin->setText(edLogin->text().trimmed());
    const R r = efetuarLoginFuncionario(edLogin->text(), edSenha->text(), checkLembrarLogin->isChecked());
    switch (r) {
    // The two empty-field results and the database error return at once: they do not count as a
    // failed attempt, and the menus stay as they were.
    case R::LoginVazio: edLogin->setFocus(); return;
    case R::SenhaVazia: edSenha->setFocus(); return;
    case R::ErroBanco: return;
    case R::SenhaIncorreta:
        // Makes done() treat the session as having nobody, even when an earlier user's id is still
        // in it.
        m_tentativaFalhou = true;
        edSenha->setFocus();
        edSenha->selectAll();
        break;
    case R::SenhaContaIncorreta:
    case R::NaoCadastrado:
    case R::LoginAmbiguo:
        m_tentativaFalhou = true;
        edLogin->setFocus();
        edLogin->selectAll();
        break;
    case R::LoginNuvem:
        // The account e-mail with a password this computer does not hold: the cloud login.
        loginAdministrador();
        // Runs whatever the administrator login gave, before the ids are compared.
        ocultarMenus();
        // A different user must not inherit the previous one's selected imovel. If the id is the
        // same, as after a cancelled login, the selection stays.
        if (lerSessao(&TSessaoGlobal::usuarioId) != idAntes) {
            // One lock covers both fields, so other threads that take it never see an id without
            // its matching name. It is released at the end of this block.
            QMutexLocker l(&travaSessao());
            SessaoGlobal.imovelId.clear();
            SessaoGlobal.imovelNome.clear();
        }
        fecharDepois();
        return;
    case R::Administrador:
    case R::Funcionario: m_tentativaFalhou = false; break;
    }
    // Reached after refused attempts as well as accepted ones; only the results that returned
    // above skip it.
    ocultarMenus();
    // A refused login does not close the window, so the user can correct the marked field.
    if (loginEfetuado(r)) fecharDepois();
}

void TformLoginFuncionario::Button2Click()
{
    mensagens().informar(QStringLiteral("É necessário Efetuar o Login como ADMINISTRADOR para alterar a senha.\r\r"
                                        "Em Pessoas -> Cadastro de Pessoas -> Senha de Acesso."));
    loginAdministrador();
    // The close is requested whether or not the administrator logged in; done() then asks the user
    // if there is still nobody.
    fecharDepois();
}

void TformLoginFuncionario::Image2Click()
{
    loginAdministrador();
    fecharDepois();
}

void TformLoginFuncionario::loginAdministrador()
{
    ganchosLoginFuncionario().loginAdministrador();
}

void TformLoginFuncionario::fecharDepois()
{
    // Set before the close is queued, so that no login can start in between. done() clears it if
    // the user decides to stay.
    m_fechando = true;
    // Queued so that the click handler returns before the window closes. The name works because
    // close is a slot of QWidget.
    QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
}

void TformLoginFuncionario::keyPressEvent(QKeyEvent* e)
{
    // Keys the fields leave alone reach the window: F4 and F5 log in from anywhere.
    if (e->key() == Qt::Key_F4 || e->key() == Qt::Key_F5) {
        e->accept();
        bntEntrar->setFocus();
        bntEntrarClick();
        return;
    }
    // Esc leaves the window as closing it does (asking first when nobody is logged in).
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        close();
        return;
    }
    TformDialogoBase::keyPressEvent(e);
}

void TformLoginFuncionario::done(int resultado)
{
    // Every way out passes here. Without a logged user (or after a failed attempt, which
    // leaves nobody vouched for) there is nothing to work with: the program ends, but only
    // when the user says so; otherwise the window stays for another attempt.
    const bool ninguem = lerSessao(&TSessaoGlobal::usuarioId).isEmpty() || m_tentativaFalhou;
    if (ninguem && !mensagens().confirmar(QStringLiteral("Nenhum funcionário está logado.\r\rDeseja fechar o programa?"))) {
        // Staying means logging in must work again; with the flag left set, bntEntrarClick would
        // return at once.
        m_fechando = false;
        return;
    }
    // Cleared on each actual exit, logged in or not, but not when the user chose to stay.
    gravarSessao(&TSessaoGlobal::caixaId, QString());
    // With nobody logged in the caller gets Rejected, whatever result was passed in.
    TformDialogoBase::done(ninguem ? QDialog::Rejected : resultado);
    if (!ninguem) return;
    // The hook is optional. Without it the quit is queued, so this call can return before the
    // application's loop ends.
    if (ganchosLoginFuncionario().encerrarPrograma)
        ganchosLoginFuncionario().encerrarPrograma();
    else
        QMetaObject::invokeMethod(qApp, "quit", Qt::QueuedConnection);
}

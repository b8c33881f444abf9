/*
 * Lets the user choose whether this computer serves the database or connects to another one that
 * does, and stores that choice in the local INI file. The first show picks the role from the
 * connection parameters in force. Saving tries the chosen role first and writes HostName after it
 * worked, then calls the replaceable restart function. The checked radio button also decides what
 * the password button does. Without an open connection, requests to close the window are refused,
 * and Cancel ends the program through the other replaceable function.
 */
#include "core/windows/acesso/uConfigBanco.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/data/servidor/funcaoServidorBanco.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/startup/uConectarBanco.h"
#include "platform/pastaPrograma.h"
#include "platform/processos/processos.h"
#include "platform/sistema.h"

#include <QApplication>
#include <QFileInfo>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <optional>

namespace {
// Held in a variable so that definirReinicio can swap it. When no script path comes back nothing
// is launched, and the program simply goes on running.
std::function<void()> g_reiniciar = [] {
    const QString exe = QCoreApplication::applicationFilePath();
    const QString script = escreverScriptReinicio(pastaPrograma(), {QFileInfo(exe).fileName()}, exe);
    if (!script.isEmpty()) executarScriptDesanexado(script);
};
// exit() only tells the event loops to end and then returns, so the caller goes on with its next
// statement.
std::function<void()> g_encerrar = [] { QCoreApplication::exit(0); };

// Digits and points only, at most three points.
class ValidadorIP : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& t, int&) const override
    {
        QString limpo;
        int pontos = 0;
        for (QChar c : t) {
            // isDigit() also accepts the decimal digits of other scripts, so the limit of 128
            // keeps just the ASCII 0 to 9.
            if (c.isDigit() && c.unicode() < 128) {
                limpo += c;
            } else if (c == '.' && pontos < 3) {
                limpo += c;
                ++pontos;
            }
        }
        return limpo == t ? Acceptable : Invalid;
    }
};
}

// The replacement holds for all windows of this class until the next call. It must be callable,
// because btnSalvarClick invokes it without testing for an empty function.
void TformConfigBanco::definirReinicio(std::function<void()> r) { g_reiniciar = std::move(r); }
void TformConfigBanco::definirEncerramento(std::function<void()> e) { g_encerrar = std::move(e); }

TformConfigBanco::TformConfigBanco(QWidget* parent)
    : TformDialogoBase("formConfigBanco", parent, Opcoes{.guardarPosicao = false})
{
    setWindowTitle(".:: Configurações de Conexão de Clientes em Rede Local ::.");
    // CustomizeWindowHint drops the default title bar buttons and TitleHint brings back the
    // caption alone, so the bar offers no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* l = new QVBoxLayout(this);
    auto* texto = new QLabel(
        "Você pode estabelecer conexão entre vários computadores na mesma rede local para acessar o Sistema em um computador "
        "principal. Isso significa que vários usuários podem acessar e utilizar o sistema ao mesmo tempo, compartilhando os "
        "recursos do computador principal. Para isso, é necessário configurar cada máquina na rede para se conectar ao "
        "computador principal. Dessa forma, todos os usuários na rede terão acesso ao sistema sem problemas.",
        this);
    texto->setWordWrap(true);
    texto->setAlignment(Qt::AlignCenter);
    l->addWidget(texto);
    m_ipEste = new QLabel(this);
    m_ipEste->setObjectName("ipEsteComputador");
    m_ipEste->setAlignment(Qt::AlignCenter);
    l->addWidget(m_ipEste);
    m_host = new QLabel(this);
    m_host->setObjectName("lbHostName");
    m_host->setAlignment(Qt::AlignCenter);
    l->addWidget(m_host);
    auto* grupo = new QGroupBox("Este é o computador", this);
    grupo->setObjectName("TipoComputador");
    auto* gl = new QVBoxLayout(grupo);
    m_servidor = new QRadioButton("SERVIDOR (PRINCIPAL)", grupo);
    m_cliente = new QRadioButton("CLIENTE (SECUNDÁRIO)", grupo);
    gl->addWidget(m_servidor);
    gl->addWidget(m_cliente);
    l->addWidget(grupo);
    m_lbIp = new QLabel("IP do Servidor: ", this);
    m_lbIp->setObjectName("lbipservidor");
    l->addWidget(m_lbIp);
    m_ip = new QLineEdit(this);
    m_ip->setObjectName("ipservidor");
    m_ip->setAlignment(Qt::AlignCenter);
    m_ip->setStyleSheet("background-color: rgb(255,255,193);");
    // The edit does not take ownership through setValidator; the parent given here is what deletes
    // the validator along with it.
    m_ip->setValidator(new ValidadorIP(m_ip));
    l->addWidget(m_ip);
    auto* botoes = new QHBoxLayout;
    m_cancelar = new QPushButton("Cancelar [ESC]", this);
    m_cancelar->setObjectName("btnCancelar");
    m_cancelar->setFocusPolicy(Qt::ClickFocus);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the address
    // field would then press one of them.
    m_cancelar->setAutoDefault(false);
    m_salvar = new QPushButton("Conectar e Salvar [F4]", this);
    m_salvar->setObjectName("btnSalvar");
    m_salvar->setAutoDefault(false);
    m_senhaBanco = new QPushButton("Senha do Banco de Dados", this);
    m_senhaBanco->setObjectName("btnSenhaBanco");
    m_senhaBanco->setAutoDefault(false);
    botoes->addWidget(m_cancelar);
    botoes->addStretch();
    botoes->addWidget(m_senhaBanco);
    botoes->addWidget(m_salvar);
    l->addLayout(botoes);

    // One connection covers both buttons, since siblings exclude each other and a change of role
    // toggles this one too. The exception is the first choice: checking the client while neither
    // is checked leaves this button untouched.
    connect(m_servidor, &QRadioButton::toggled, this, [this] { aplicarPapel(); });
    connect(m_salvar, &QPushButton::clicked, this, &TformConfigBanco::btnSalvarClick);
    connect(m_cancelar, &QPushButton::clicked, this, &TformConfigBanco::btnCancelarClick);
    connect(m_senhaBanco, &QPushButton::clicked, this, &TformConfigBanco::btnSenhaBancoClick);
}

void TformConfigBanco::aplicarPapel()
{
    // The client button alone decides the role, here and in the click handlers, so neither button
    // checked counts as server.
    const bool cliente = m_cliente->isChecked();
    m_lbIp->setVisible(cliente);
    m_ip->setVisible(cliente);
}

void TformConfigBanco::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Later shows keep the role and address the user left in the window.
    if (!m_primeiroShow) return;
    m_primeiroShow = false;
    m_ipEste->setText("IP desse Computador: " + retornarIP());
    m_host->setText(obterNomeHost());
    // The role comes from the parameters the connection uses now, while the address shown for a
    // client is read from the INI file and stays empty when the key is missing.
    const QString host = formBanco().parametros().host;
    if (!hostEhLocal(host)) {
        m_cliente->setChecked(true);
        m_ip->setText(lerINIString("Banco_Dados", "HostName", kArquivoConfigLocal, ""));
    } else {
        m_servidor->setChecked(true);
    }
    // Called explicitly because checking the client first does not emit toggled from the server
    // button, and the address field would keep its old visibility.
    aplicarPapel();
    QString detalhe;
    // The order of the test matters: opening the port is tried only with the firewall active, and
    // the warning appears only when that attempt fails.
    if (firewallAtivo() && !liberarPortaFirewall(3053, &detalhe))
        mensagens().avisar("O firewall deste computador está ativo: libere a porta TCP 3053 para a rede local, "
                           "para que os outros computadores alcancem o banco de dados."
                           + (detalhe.isEmpty() ? QString() : "\r\r" + detalhe));
}

namespace {
const QString kTituloSenha = QStringLiteral("Senha do Banco de Dados");
}

void TformConfigBanco::btnSalvarClick()
{
    // Off while the work runs. Each way out below turns it on again, and a new return must do the
    // same.
    m_salvar->setEnabled(false);
    if (m_cliente->isChecked()) {
        const QString host = m_ip->text();
        // Works on a copy of the current parameters, so that only the host changes and the rest
        // stays as configured.
        ParametrosBanco p = formBanco().parametros();
        p.host = host;
        formBanco().configurar(p);
        QString erro;
        if (formBanco().conectar(&erro)) {
            // Written after the connection succeeded, so an address that does not answer never
            // replaces the stored one.
            gravarINIString("Banco_Dados", "HostName", host, kArquivoConfigLocal);
            // This PC's own server no longer serves the network.
            if (!hostEhLocal(host)) definirServidorDaRede(false);
            mensagens().informar("Conectado com sucesso!");
            m_salvar->setEnabled(true);
            g_reiniciar();
            return;
        }
        mensagens().erro(mensagemFalhaConexaoRemota(host, erro));
    } else {
        // The server of other PCs listens on the network, not on loopback only, and so not with
        // the password every installation has: a new one is set on the server first.
        QString erro;
        // The steps of this branch run in a fixed order: password, network, INI file. A failure
        // returns before the next step, so the computer is not opened to the network while the
        // change of a factory password is still pending.
        if (senhaAdministradorPadraoEmUso()) {
            const std::optional<QString> nova = pedirNovaSenhaBanco(
                "Este computador vai servir o banco de dados aos outros computadores da rede e ainda usa a senha de "
                "fábrica.\r\rNova senha do administrador (SYSDBA) do banco de dados:");
            // No value means no new password was given: leave without a message, before anything
            // has been changed.
            if (!nova) {
                m_salvar->setEnabled(true);
                return;
            }
            if (!alterarSenhaAdministradorBanco(*nova, &erro)) {
                mensagens().erro(comDetalheTecnico("Não foi possível alterar a senha do banco de dados. Nada foi alterado.", erro));
                m_salvar->setEnabled(true);
                return;
            }
        }
        if (!definirServidorDaRede(true, &erro)) {
            mensagens().erro(comDetalheTecnico(
                "Não foi possível preparar o servidor de banco de dados deste computador para a rede local.", erro));
            m_salvar->setEnabled(true);
            return;
        }
        // The main computer reaches its own server through loopback, so its entry does not depend
        // on its address in the network.
        gravarINIString("Banco_Dados", "HostName", "127.0.0.1", kArquivoConfigLocal);
        mensagens().informar("Este computador agora é o computador principal para acesso ao Sistema");
        m_salvar->setEnabled(true);
        g_reiniciar();
        return;
    }
    // Only a failed client connection gets here; the window stays open for another address.
    m_salvar->setEnabled(true);
}

void TformConfigBanco::btnSenhaBancoClick()
{
    QString erro;
    // Uses the role and address now on screen, even if they have not been saved yet.
    if (m_cliente->isChecked()) {
        QString senha;
        if (!mensagens().perguntarTexto(kTituloSenha, "Senha do administrador (SYSDBA) do banco de dados do computador servidor:",
                                        senha, true))
            return;
        if (adotarSenhaServidorBanco(m_ip->text(), senha, &erro))
            mensagens().informar("Senha conferida com o computador servidor e gravada neste computador.");
        else
            mensagens().erro(comDetalheTecnico("O computador servidor não aceitou esta senha. Nada foi alterado.", erro));
        return;
    }
    const std::optional<QString> nova = pedirNovaSenhaBanco("Nova senha do administrador (SYSDBA) do banco de dados:");
    if (!nova) return;
    if (alterarSenhaAdministradorBanco(*nova, &erro))
        mensagens().informar("Senha do banco de dados alterada.\r\rNos outros computadores da rede, informe a nova senha "
                             "no botão \"Senha do Banco de Dados\" desta mesma tela.");
    else
        mensagens().erro(comDetalheTecnico("Não foi possível alterar a senha do banco de dados.", erro));
}

void TformConfigBanco::btnCancelarClick()
{
    // done() is called directly because reject() is empty in this class and would leave the window
    // open.
    if (formBanco().conectado()) {
        done(QDialog::Rejected);
        return;
    }
    // The request to end comes first, then done() also takes the window itself down.
    g_encerrar();
    done(QDialog::Rejected);
}

void TformConfigBanco::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F4 || e->key() == Qt::Key_F5) {
        // Called directly, not through the button, so the shortcut works wherever the focus is,
        // provided the focused widget lets the key through.
        btnSalvarClick();
        return;
    }
    if (e->key() == Qt::Key_Escape) return; // Esc does nothing here
    TformDialogoBase::keyPressEvent(e);
}

void TformConfigBanco::reject()
{
    // Only the cancel button leaves (it ends the program without a connection).
}

void TformConfigBanco::closeEvent(QCloseEvent* e)
{
    // Without a connection the program has nothing to work with, so the request to close is turned
    // down and the window stays.
    if (!formBanco().conectado()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

#include "fiscal/eventos/windows/uFiscalInutilizarNFe.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/esperasEmissor.h"
#include "fiscal/emissor/filaEmissor.h"
#include "fiscal/eventos/inutilizacaoNFe.h"

#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kAlturaRecolhida = 359;
constexpr int kAlturaExpandida = 600;

QString textoResposta()
{
    const QString sai = procurarArquivo(pastasEmissor().emissor, QLatin1String(kArquivoResposta));
    QString t;
    if (sai.isEmpty() || !lerTextoEmissor(sai, &t)) return {};
    return t.isEmpty() ? QStringLiteral(" ") : t;
}
}

TformFiscalInutilizarNFe::TformFiscalInutilizarNFe(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formFiscalInutilizarNFe"), pai, Opcoes{.guardarPosicao = false, .pintarCampos = false})
{
    setWindowTitle(QStringLiteral(".:: Inutilizar NFe ::."));
    auto* digitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);
    auto edicao = [&](const char* nome, const QString& dica) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setValidator(digitos);
        e->setPlaceholderText(dica);
        return e;
    };
    edCNPJ = edicao("edCNPJ", {});
    edCNPJ->setReadOnly(true);
    edCNPJ->setFocusPolicy(Qt::NoFocus);
    edAno = edicao("edAno", {});
    edSerie = edicao("edSerie", QStringLiteral("Ex.: 001"));
    edNumeroInicial = edicao("edNumeroInicial", QStringLiteral("Onde começa.."));
    edNumeroFinal = edicao("edNumeroFinal", QStringLiteral("Onde termina..."));
    GrupoModelo = new QGroupBox(QStringLiteral("Modelo"), this);
    GrupoModelo->setObjectName(QStringLiteral("GrupoModelo"));
    modelo55 = new QRadioButton(QStringLiteral("55 - NFe"), GrupoModelo);
    modelo65 = new QRadioButton(QStringLiteral("65 - NFCe"), GrupoModelo);
    auto* lm = new QHBoxLayout(GrupoModelo);
    lm->addWidget(modelo55);
    lm->addWidget(modelo65);
    edJustificativa = new QPlainTextEdit(this);
    edJustificativa->setObjectName(QStringLiteral("edJustificativa"));
    edComando = new QPlainTextEdit(this);
    edComando->setObjectName(QStringLiteral("edComando"));
    edComando->setVisible(false);
    GrupoRetorno = new QGroupBox(QStringLiteral("Mensagem de Retorno"), this);
    GrupoRetorno->setObjectName(QStringLiteral("GrupoRetorno"));
    edRetorno = new QPlainTextEdit(QStringLiteral("Aguardando comando..."), GrupoRetorno);
    edRetorno->setObjectName(QStringLiteral("edRetorno"));
    edRetorno->setReadOnly(true);
    liberarEdicaoAoClicar(edRetorno);
    (new QVBoxLayout(GrupoRetorno))->addWidget(edRetorno);
    GrupoRetorno->setVisible(false);
    btnSalvar = new QPushButton(QStringLiteral("Confirmar Inutilização [F4]"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnCancelar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setFocusPolicy(Qt::NoFocus);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("CNPJ"), edCNPJ);
    form->addRow(QStringLiteral("Ano"), edAno);
    form->addRow(GrupoModelo);
    form->addRow(QStringLiteral("Série"), edSerie);
    form->addRow(QStringLiteral("Número Inicial"), edNumeroInicial);
    form->addRow(QStringLiteral("Número Final"), edNumeroFinal);
    form->addRow(QStringLiteral("Justificativa"), edJustificativa);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnSalvar);
    botoes->addStretch();
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(edComando);
    l->addWidget(GrupoRetorno, 1);
    l->addLayout(botoes);
    resize(520, kAlturaRecolhida);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TformFiscalInutilizarNFe::mostrarResposta);
    connect(btnSalvar, &QPushButton::clicked, this, &TformFiscalInutilizarNFe::confirmar);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    atalho(QKeySequence(Qt::Key_F4), [this] { confirmar(); });
}

void TformFiscalInutilizarNFe::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (e->spontaneous()) return;
    if (!exigirPermissao(Permissao::EmitirEventosFiscais, true, this)) return;
    edCNPJ->setText(lerINIString(QStringLiteral("Emitente"), QStringLiteral("CNPJCPF"), QLatin1String(kArquivoEmitente),
                                 QString()));
    edAno->setText(QString::number(QDate::currentDate().year()));
    apagarArquivo(pastasEmissor().emissor, QLatin1String(kArquivoResposta));
}

void TformFiscalInutilizarNFe::confirmar()
{
    // Asked here too, not only on show: whoever runs the invalidation needs the right.
    if (!verificarPermissao(Permissao::EmitirEventosFiscais, true)) return;
    edRetorno->setPlainText(QStringLiteral("Processando comando..."));
    const QString pasta = pastasEmissor().emissor;
    apagarArquivo(pasta, QLatin1String(kArquivoResposta));
    DadosInutilizacao d;
    d.cnpj = edCNPJ->text();
    d.ano = edAno->text();
    d.modelo = modelo55->isChecked() ? QStringLiteral("55") : modelo65->isChecked() ? QStringLiteral("65") : QString();
    d.serie = edSerie->text();
    d.numeroInicial = edNumeroInicial->text();
    d.numeroFinal = edNumeroFinal->text();
    d.justificativa = edJustificativa->toPlainText();
    const ProblemaInutilizacao p = verificarInutilizacao(d);
    if (!p.mensagem.isEmpty()) {
        mensagens().avisar(p.mensagem);
        using C = CampoInutilizacao;
        QWidget* foco = p.campo == C::CNPJ            ? static_cast<QWidget*>(edCNPJ)
                        : p.campo == C::Ano           ? edAno
                        : p.campo == C::Modelo        ? static_cast<QWidget*>(modelo55)
                        : p.campo == C::Serie         ? edSerie
                        : p.campo == C::NumeroInicial ? edNumeroInicial
                        : p.campo == C::NumeroFinal   ? edNumeroFinal
                                                      : static_cast<QWidget*>(edJustificativa);
        foco->setFocus();
        return;
    }
    GrupoRetorno->setVisible(true);
    resize(width(), kAlturaExpandida);
    Timer1->start();
    d.justificativa = limparJustificativaInutilizacao(d.justificativa);
    edJustificativa->setPlainText(d.justificativa);
    const ComandoEmissor c = comandoInutilizacao(d);
    edComando->setPlainText(c.linha);
    filaEmissor().enviar(c);
    if (!esperarArquivo(pasta, {QLatin1String(kArquivoResposta)}, esperaRespostaMs).isEmpty()) {
        const QString t = textoResposta();
        edRetorno->setPlainText(t);
        mensagens().informar(t);
    }
}

void TformFiscalInutilizarNFe::mostrarResposta()
{
    const QString t = textoResposta();
    edRetorno->setPlainText(t.isEmpty() ? QStringLiteral("Sem resposta ainda...") : t);
}

void TformFiscalInutilizarNFe::done(int resultado)
{
    Timer1->stop();
    TformDialogoBase::done(resultado);
}

/*
 * Registers gatehouse passages from codes that are typed or scanned, one after another, without
 * closing the window. Enter in the code box runs registrarLeitura(), which packs the code, the
 * chosen property and room and the session's user and company into a request, and shows the answer
 * on the label. Timer1 later sets the label back to waiting and returns the focus to the code box.
 * Readings count just after showEvent() has confirmed the right, which it keeps in m_permitido.
 */
#include "modules/portaria/windows/uPortariasCodigo.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/acoesControle.h"
#include "modules/portaria/funcaoPortarias.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// In milliseconds, so 10000 is ten seconds. It is the interval of Timer1, which sets the label
// back to waiting.
constexpr int kEsperaRotuloMs = 10000;
}

TformPortariasCodigo::TformPortariasCodigo(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formPortariasCodigo"), pai)
{
    setWindowTitle(QStringLiteral(".:: Registro Automático de Entrada / Saída de Pessoas ::."));
    escolherImovel = [](QWidget* j) { return escolherNaPesquisa<TformImoveisPesquisa>(j); };
    escolherComodo = [](QWidget* j) { return escolherNaPesquisa<TformComodosPesquisa>(j); };
    edImovel = new CampoVinculo(QStringLiteral("edImovel"), this);
    edComodo = new CampoVinculo(QStringLiteral("edComodo"), this);
    edCodigo = new QLineEdit(this);
    edCodigo->setObjectName(QStringLiteral("edCodigo"));
    edCodigo->setToolTip(QStringLiteral("Use o Leitor de Código de Barras ou Digite"));
    // Enter registers the reading here instead of moving on.
    aoEnter(edCodigo, [this](Qt::KeyboardModifiers) {
        registrarLeitura();
        return true;
    });
    lbStatus = new QLabel(QStringLiteral("Aguardando Leitura"), this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setAlignment(Qt::AlignCenter);
    QFont f = lbStatus->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    lbStatus->setFont(f);
    pintar(false);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Imóvel"), edImovel);
    form->addRow(QStringLiteral("Cômodo"), edComodo);
    form->addRow(QStringLiteral("Código"), edCodigo);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(lbStatus, 1);

    // The picker's answer is taken as it comes, so an empty id clears the property. mostrarNomes()
    // then writes both names again from the ids.
    edImovel->aoEscolher = [this] {
        imovelid = escolherImovel(this);
        mostrarNomes();
    };
    edComodo->aoEscolher = [this] {
        localid = escolherComodo(this);
        mostrarNomes();
    };
    // The timer repeats: while no reading comes, aguardarLeitura() runs every ten seconds and also
    // brings the focus back to the code box.
    Timer1.setInterval(kEsperaRotuloMs);
    connect(&Timer1, &QTimer::timeout, this, &TformPortariasCodigo::aguardarLeitura);
    Timer1.start();
}

// A spontaneous show event comes from the window system, for example when a minimised window is
// restored. It returns early so that the right is not asked for again and the names are not
// reloaded.
void TformPortariasCodigo::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (e->spontaneous()) return;
    // Every reading writes a passage under the logged employee's name: the reader is a way of
    // registering passages, and asks the same right as the record window.
    m_permitido = exigirPermissao(textoPermissao(Permissao::CadastrarRegistrosAcesso), true, this);
    if (!m_permitido) return;
    // The opener sets imovelid after the constructor has run, so the names can first be filled
    // here.
    mostrarNomes();
    edCodigo->setFocus();
}

void TformPortariasCodigo::mostrarNomes()
{
    edImovel->setText(obterNomeID(QStringLiteral("imoveis"), QStringLiteral("nome"), imovelid, QString()));
    edComodo->setText(obterNomeID(QStringLiteral("locais"), QStringLiteral("nome"), localid, QString()));
}

// Green is used for a reading whose result says so; red covers waiting and the other results.
void TformPortariasCodigo::pintar(bool verde)
{
    lbStatus->setStyleSheet(verde ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
}

void TformPortariasCodigo::aguardarLeitura()
{
    pintar(false);
    lbStatus->setText(QStringLiteral("Aguardando Leitura"));
    if (isVisible()) edCodigo->setFocus();
}

// Handles one reading from the code box to the label. Company and user are read from the session
// at each reading, and the moment comes from agoraDoBanco().
void TformPortariasCodigo::registrarLeitura()
{
    // A reading typed before a refused window has closed writes nothing.
    if (!m_permitido) return;
    PedidoLeitura p;
    p.codigo = edCodigo->text();
    p.imovelId = imovelid;
    p.localId = localid;
    p.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    p.usuarioId = lerSessao(&TSessaoGlobal::usuarioId);
    p.agora = agoraDoBanco();
    QString erro;
    const ResultadoLeitura r = registrarLeituraCodigo(formBanco().Banco(), p, &erro);
    // A failure brings up the message with the technical detail, then goes on below like the other
    // results, so the label shows it too.
    if (r.resultado == LeituraCodigo::Falhou)
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao registrar a leitura."), erro));
    pintar(r.verde);
    lbStatus->setText(r.rotulo);
    // Without a property or a code the text stays, so the gatekeeper can fill in what is needed
    // and press Enter again. After any other result the box is emptied for the next code.
    if (r.resultado != LeituraCodigo::SemImovel && r.resultado != LeituraCodigo::SemCodigo) {
        edCodigo->clear();
        edCodigo->setFocus();
    }
    // The result stays on the label for the ten seconds from now.
    Timer1.start();
}

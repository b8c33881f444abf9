/*
 * Edits one row, with its child rows and sets, from show to save or cancel. On show,
 * prepararRegistro checks the id and the permission, and carregarRegistro then opens the buffers,
 * fills the grids and shows the values. salvar goes through gravar, which validates, posts the
 * buffers in one transaction and reports any failure. Closing ends in done, which cancels the
 * buffers unless the result is Accepted and resets the flags for the next show. Those flags guard
 * against loading twice, loading too early and asking twice.
 */
#include "core/windows/base/uFormularioBase.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"
#include "core/windows/base/uGradeConsulta.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

TformFormularioBase::TformFormularioBase(const QString& nome, const QString& tabela, QWidget* pai)
    : TformDialogoBase(nome, pai)
    , m_registro(tabela)
    , m_campos(new VinculosCampos(&m_registro, this))
{
    resize(700, 500);

    m_barra = new QWidget(this);
    btnSalvar = new QPushButton(QStringLiteral("Salvar [F4]"), m_barra);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), m_barra);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* layout = new QHBoxLayout(m_barra);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(btnSalvar);
    layout->addWidget(btnCancelar);
    connect(btnSalvar, &QPushButton::clicked, this, &TformFormularioBase::salvar);
    connect(btnCancelar, &QPushButton::clicked, this, &TformFormularioBase::cancelar);

    for (const int tecla : {Qt::Key_F4, Qt::Key_F5})
        atalho(QKeySequence(tecla), [this] {
            btnSalvar->setFocus(); // the control being edited hands its text over first
            salvar();
        });
}

void TformFormularioBase::incluirFilho(RegistroFilho* filho, const QString& mensagemErro)
{
    // Children are opened, and handed to the save, in the order they are added here. The message
    // stays with its child so that carregarRegistro can tell which one failed.
    if (filho) m_filhos << Filho{filho, mensagemErro};
}

void TformFormularioBase::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // The base has already run aoPrimeiraExibicao by now, so a deferral requested there still
    // holds the load back.
    if (e->spontaneous() || m_adiado) return;
    prepararRegistro();
}

void TformFormularioBase::adiarCarregamento() { m_adiado = true; }

void TformFormularioBase::concluirCarregamento()
{
    // done clears m_adiado, so a late call for a window closed meanwhile stops here. A call before
    // the show only lifts the deferral, and the show then loads the row.
    if (!m_adiado) return;
    m_adiado = false;
    if (isVisible()) prepararRegistro();
}

void TformFormularioBase::prepararRegistro()
{
    if (m_preparado) return;
    // Set before any step runs, so a failed attempt is not repeated by another show until done
    // clears it.
    m_preparado = true;
    if (id.isEmpty()) {
        mensagens().erro(QStringLiteral("Erro: ID não informada"));
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // A false from aoMostrar or a refused right ends the load with no close queued here, whereas
    // an empty id and a failed load each queue a reject.
    if (!aoMostrar()) return;
    const QString direito = permissao();
    if (!direito.isEmpty() && !exigirPermissao(direito, true, this)) return;
    if (!carregarRegistro()) QTimer::singleShot(0, this, &QDialog::reject);
}

bool TformFormularioBase::abrirRegistro(const QSqlDatabase& db)
{
    QString erro;
    if (m_registro.abrirParaEdicao(db, id, valoresNovo(), &erro)) return true;
    mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar o registro."), erro));
    return false;
}

bool TformFormularioBase::carregarRegistro()
{
    const QSqlDatabase db = formBanco().Banco();
    if (!abrirRegistro(db)) return false;
    QString erro;
    for (const Filho& f : std::as_const(m_filhos)) {
        if (f.filho->abrir(db, id, &erro)) continue;
        // Without its child row a save would add a second one: the window does not stay.
        mensagens().erro(comDetalheTecnico(f.mensagemErro, erro));
        return false;
    }
    for (const Conjunto& c : std::as_const(m_conjuntos)) recarregarConjunto(c.grade);
    // Choices are read before the values are shown, since a combo box can only select what it
    // already lists. aoCarregar then finds the controls filled.
    m_campos->carregarOpcoes();
    m_campos->exibir();
    aoCarregar();
    // Comes last, so that grids filled by the sets above or by aoCarregar are already open. One
    // that is not open is skipped.
    for (TGradeConsulta* g : findChildren<TGradeConsulta*>())
        if (g->guardarLayout && g->modelo()->aberto()) g->carregarLayout();
    return true;
}

void TformFormularioBase::incluirConjunto(TGradeConsulta* grade, const ConjuntoFilhos& conjunto,
                                          const ConsultaConjunto& consulta)
{
    // Keeps the address of conjunto but a copy of consulta, so a temporary will do for the second
    // and not for the first.
    m_conjuntos << Conjunto{grade, &conjunto, consulta};
}

// Uses the id as it is now. A grid never given to incluirConjunto matches no entry and is left as
// it is.
void TformFormularioBase::recarregarConjunto(TGradeConsulta* grade)
{
    for (const Conjunto& c : std::as_const(m_conjuntos)) {
        if (c.grade != grade) continue;
        const ConsultaConjunto& q = c.consulta;
        grade->recarregarCompleta(c.conjunto->consulta(id, q.colunas, q.juncoes, q.ordem, q.alias, q.condicoes));
    }
}

bool registroComEdicoes(const RegistroBuffer& r, const QVariantMap& padroes)
{
    if (r.estado() == RegistroBuffer::Estado::Editando) return r.alterado();
    if (r.estado() != RegistroBuffer::Estado::Inserindo) return false;
    for (const QString& c : r.campos()) {
        // A new row has its id before anything is typed, so the id says nothing about changes.
        if (c == QLatin1String("id")) continue;
        const QVariant v = r.valor(c);
        // A column with a default counts when it differs from it, one without when it holds text.
        // With a default of "A", "B" counts and so does an emptied field, while "A" does not.
        // Without a default, null and "" do not count, but a number 0 does, as its text is "0".
        if (padroes.contains(c) ? v != padroes.value(c) : !(v.isNull() || v.toString().isEmpty())) return true;
    }
    return false;
}

bool podeFecharComEdicoes(const QString& oQue, const std::function<bool()>& salvar)
{
    const QString quais = oQue.isEmpty() ? QStringLiteral("As alterações") : QStringLiteral("As alterações ") + oQue;
    // "Não" drops what was typed: Enter keeps it.
    if (!confirmarComTituloSimPadrao(quais + QStringLiteral(" ainda não foram salvas. Deseja salvá-las antes de fechar?"),
                                     QString()))
        return true;
    return salvar();
}

void TformFormularioBase::keyPressEvent(QKeyEvent* e)
{
    // What was typed is never dropped by a stray Esc: with changes it asks whether to save them
    // ("Não" drops them, a refused save keeps the window open). "Cancelar [ESC]" cancels.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && m_perguntarAoFechar && m_preparado &&
        !m_perguntando) {
        if (edicoesPendentes()) {
            e->accept();
            fecharPerguntando();
            return;
        }
    }
    // Esc also gets here when nothing is pending, when the question is turned off, before the row
    // is prepared and while the question is already open. QDialog then rejects.
    TformDialogoBase::keyPressEvent(e);
}

bool TformFormularioBase::edicoesPendentes() const
{
    bool pendentes = registroComEdicoes(m_registro, valoresNovo());
    // Children are judged by alterado alone; the comparison with defaults applies to the main row.
    for (const Filho& f : std::as_const(m_filhos)) pendentes = pendentes || f.filho->registro().alterado();
    return pendentes;
}

void TformFormularioBase::fecharPerguntando()
{
    if (m_perguntando) return;
    if (!edicoesPendentes()) {
        reject();
        return;
    }
    m_perguntando = true;
    // Calls gravar and not salvar, which would close the window itself before the reject below.
    // The dialog's result is therefore Rejected even when "Sim" stored the row.
    const bool fechar = podeFecharComEdicoes({}, [this] { return gravar(); });
    m_perguntando = false;
    if (fechar) reject();
}

void TformFormularioBase::done(int resultado)
{
    // Closing by any other way than "Salvar" drops what was not posted.
    if (resultado != QDialog::Accepted) {
        if (m_registro.estado() != RegistroBuffer::Estado::Fechado) m_registro.cancelar();
        for (const Filho& f : std::as_const(m_filhos))
            if (f.filho->registro().estado() != RegistroBuffer::Estado::Fechado) f.filho->registro().cancelar();
    }
    // Only a grid that was filled: a hidden one has nothing of the user's to keep.
    for (TGradeConsulta* g : findChildren<TGradeConsulta*>())
        if (g->guardarLayout && g->modelo()->aberto()) g->salvarLayout();
    m_preparado = false; // shown again, the window loads its row again
    m_adiado = false;
    TformDialogoBase::done(resultado);
}

bool TformFormularioBase::gravar()
{
    if (m_registro.estado() == RegistroBuffer::Estado::Fechado) return false;
    // The field checks run first, so validar is reached only once they have passed. Both come
    // before the transaction.
    if (!m_campos->validar() || !validar()) return false;
    QString erro;
    // gravarRegistro reports a refusal through this field. A text left from an earlier try would
    // be shown in place of this try's real error.
    m_recusaGravacao.clear();
    if (!gravarRegistro(&erro)) {
        if (!m_recusaGravacao.isEmpty()) {
            mensagens().avisar(m_recusaGravacao);
            return false;
        }
        if (erro == kMensagemRegistroAlterado) {
            // Another station's save stays: the window shows the row as it is now.
            mensagens().avisar(erro);
            carregarRegistro();
            return false;
        }
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao salvar o registro."), erro));
        return false;
    }
    // The row is already stored here: a false from aposGravar keeps the window open but undoes
    // nothing.
    return aposGravar();
}

bool TformFormularioBase::gravarRegistro(QString* erro)
{
    QList<RegistroFilho*> filhos;
    for (const Filho& f : std::as_const(m_filhos)) filhos << f.filho;
    // Taken before the transaction, because the callback runs after the row was posted, when the
    // buffer's state may have moved on.
    const bool gravado = m_registro.estado() != RegistroBuffer::Estado::Inserindo;
    return gravarMestreDetalhe(formBanco().Banco(), m_registro, filhos, erro, [this, gravado](QSqlDatabase& db, QString* e) {
        m_recusaGravacao = recusaDaGravacao(gravado);
        // The right is asked first, the window's own rule second. conferirNaGravacao can fill the
        // same field through recusarGravacao, so both refusals reach gravar the same way.
        if (m_recusaGravacao.isEmpty()) return conferirNaGravacao(db, e);
        *e = m_recusaGravacao;
        return false;
    });
}

bool TformFormularioBase::salvar()
{
    if (!gravar()) return false;
    // accept reaches done with Accepted, so the buffers just posted are not cancelled.
    accept();
    return true;
}

void TformFormularioBase::cancelar() { reject(); }

QLabel* TformFormularioBase::rotuloCopiarId(QWidget* pai, const QString& nome, const QString& coluna)
{
    // id is read at the click, so a window shown again for another row copies that row's id. The
    // text shown follows coluna instead.
    auto* r = new RotuloCopiar([this] { return id; }, pai);
    r->setObjectName(nome);
    m_campos->exibirEm(coluna, [r](const QVariant& v) { r->setText(v.toString()); });
    return r;
}

void TformFormularioBase::exibirRegistro() { m_campos->exibir(); }

QWidget* TformFormularioBase::controle(const QString& coluna, const RegistroFilho* filho) const
{
    // A null filho is passed on as a null buffer, which stands for the main row here and in the
    // three methods below.
    return m_campos->controle(coluna, filho ? &filho->registro() : nullptr);
}

QButtonGroup* TformFormularioBase::grupo(const QString& coluna, const RegistroFilho* filho) const
{
    return m_campos->grupo(coluna, filho ? &filho->registro() : nullptr);
}

QWidget* TformFormularioBase::criarCampo(QWidget* pai, const CampoFormulario& campo, RegistroFilho* filho)
{
    return m_campos->criarCampo(pai, campo, filho ? &filho->registro() : nullptr);
}

QFormLayout* TformFormularioBase::montarCampos(QWidget* pagina, const QList<CampoFormulario>& campos, RegistroFilho* filho)
{
    return m_campos->montarCampos(pagina, campos, filho ? &filho->registro() : nullptr);
}


/*
 * Builds the guest form from tables of names and labels, fills it from the database and prints
 * what the boxes hold. Boxes and marks are kept in hashes by name, and those names link the fields
 * read, the widgets and the template variables. The first show loads the company, then the stay,
 * then the person, each writing over the boxes it has values for. Printing reads the widgets
 * again, so corrections made by hand are what reaches the report.
 */
#include "modules/hospedagem/windows/uOcupacoesFNRH.h"

#include "core/data/conexao/uBanco.h"
#include "core/records/ganchosCadastros.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/relatorios/uVisualizarRelatorio.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// One text box. nome becomes the object name and the key in m_caixas, so it must equal the key
// used in CamposFNRH; renaming one side alone leaves the box empty. rotulo is only the label
// shown.
struct Caixa
{
    const char* nome;
    const char* rotulo;
};
struct Grupo
{
    const char* titulo;
    QList<Caixa> caixas;
};
// Built on the first call and shared afterwards. The order here is the order on screen.
const QList<Grupo>& gruposFNRH()
{
    static const QList<Grupo> g = {
        {"Empresa",
         {{"nomeempresa", "Nome da Empresa (Hotel)"}, {"telefoneempresa", "Telefone"}, {"enderecoempresa", "Endereço"},
          {"cidadeuf", "Cidade / UF"}}},
        {"Hospedagem",
         {{"unnlocal", "UN N° (local)"}, {"nacompanhantes", "N° Acompanhantes"}, {"datadeentrada", "Data de Entrada"},
          {"horadeentrada", "Hora"}, {"datasaida", "Data de Saída"}, {"horasaida", "horasaida"}}},
        {"Hóspede",
         {{"nomecompleto", "Nome Completo"}, {"nascimento", "Dt. Nascimento"}, {"idade", "Idade"},
          {"profissao", "Profissão"}, {"nacionalidade", "Nacionalidade"}, {"sexo", "sexo"}, {"cpf", "CPF"},
          {"idnumero", "N° Doc. Identificação"}, {"idtipo", "Tipo"}, {"idorgao", "Orgão Expeditor"},
          {"enderecohospede", "Endereço"}, {"telefonehospede", "Telefone"}, {"cephospede", "CEP"},
          {"cidadehospede", "Cidade"}, {"estadohospede", "Estado"}, {"paishospede", "País"},
          {"ultimodestino", "Último Destino"}, {"proximodestino", "Próximo Destino"}, {"emailhospede", "E-mail"}}},
    };
    return g;
}
// The first six are travel reasons and the last six means of transport. Their order must follow
// marcasFNRH(), since label and name are joined by position; "Outro" appears twice and only its
// place tells the two apart.
const char* const kRotulosMarcas[] = {"Férias", "Negócios", "Congresso", "Estudos", "Saúde", "Outro",
                                      "Automóvel", "Avião", "Navio", "Ônibus", "Trem", "Outro"};
}

TformOcupacoesFNRH::TformOcupacoesFNRH(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formOcupacoesFNRH"), pai)
{
    setWindowTitle(QStringLiteral("FNRH - Ficha Nacional de Registro de Hóspedes..."));
    escolherPessoa = [](QWidget* janela) { return ganchosCadastros().escolherPessoa(janela); };
    // The title is read when the preview opens, not when the function is stored.
    mostrarRelatorio = [this](const RelatorioPronto& r) { visualizarRelatorio(r, windowTitle(), this); };

    auto* layout = new QVBoxLayout(this);
    for (const Grupo& g : gruposFNRH()) {
        auto* box = new QGroupBox(QString::fromUtf8(g.titulo), this);
        auto* lg = new QGridLayout(box);
        int i = 0;
        for (const Caixa& c : g.caixas) {
            auto* e = new QLineEdit(box);
            e->setObjectName(QString::fromLatin1(c.nome));
            e->setPlaceholderText(QStringLiteral("Preencha..."));
            m_caixas.insert(e->objectName(), e);
            // Four boxes per line, each with its label in the row above: for i = 5 the label goes
            // to row 2 and the box to row 3, both in column 1.
            lg->addWidget(new QLabel(QString::fromUtf8(c.rotulo), box), (i / 4) * 2, i % 4);
            lg->addWidget(e, (i / 4) * 2 + 1, i % 4);
            ++i;
        }
        layout->addWidget(box);
    }
    auto* marcas = new QHBoxLayout;
    for (int grupo = 0; grupo < 2; ++grupo) {
        auto* box = new QGroupBox(grupo == 0 ? QStringLiteral("Motivo da Viagem") : QStringLiteral("Transporte"), this);
        auto* lm = new QHBoxLayout(box);
        for (int i = 0; i < 6; ++i) {
            // Position in both lists: the third mark of the second group is 1 * 6 + 2 = 8,
            // "Navio".
            const int n = grupo * 6 + i;
            auto* c = new QCheckBox(QString::fromUtf8(kRotulosMarcas[n]), box);
            c->setObjectName(marcasFNRH().at(n));
            m_marcas.insert(c->objectName(), c);
            lm->addWidget(c);
        }
        marcas->addWidget(box);
    }
    layout->addLayout(marcas);
    auto* barra = new QHBoxLayout;
    barra->addWidget(new QLabel(QStringLiteral("Dica: Pressione a tecla [F9] para buscar pessoa..."), this));
    barra->addStretch(1);
    btnBuscarPessoa = new QPushButton(QStringLiteral("Buscar pessoa..."), this);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir Ficha [F4]"), this);
    btnFechar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    for (QPushButton* b : {btnBuscarPessoa, btnImprimir, btnFechar}) barra->addWidget(b);
    layout->addLayout(barra);

    connect(btnBuscarPessoa, &QPushButton::clicked, this, &TformOcupacoesFNRH::buscarPessoa);
    connect(btnImprimir, &QPushButton::clicked, this, &TformOcupacoesFNRH::imprimir);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    atalho(QKeySequence(Qt::Key_F4), [this] { imprimir(); });
    atalho(QKeySequence(Qt::Key_F9), [this] { buscarPessoa(); });
}

// Writes only the boxes named in campos and leaves the others as they are. A key without a box is
// skipped, because value() gives nullptr for it.
void TformOcupacoesFNRH::preencher(const CamposFNRH& campos)
{
    for (auto it = campos.cbegin(); it != campos.cend(); ++it)
        if (QLineEdit* e = m_caixas.value(it.key())) e->setText(it.value());
}

void TformOcupacoesFNRH::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Only the first real show loads the data; filling the form again on a later one would
    // overwrite what the user corrected by hand.
    if (e->spontaneous() || m_mostrada) return;
    m_mostrada = true;
    const QSqlDatabase db = formBanco().Banco();
    CamposFNRH campos;
    // The form can be filled by hand: a box that could not be read stays empty.
    if (lerEmpresaFNRH(db, lerSessao(&TSessaoGlobal::empresaId), &campos)) preencher(campos);
    if (!ocupacaoid.isEmpty()) {
        // Emptied so that the second fill carries the stay's values alone and not the company's
        // again.
        campos.clear();
        if (lerOcupacaoFNRH(db, ocupacaoid, &campos)) preencher(campos);
    }
    if (QLineEdit* local = caixa(QStringLiteral("unnlocal"))) local->setFocus();
    // The picker waits for the event loop, so it opens after this show event has ended and the
    // form can appear behind it.
    if (pessoaid.isEmpty()) QTimer::singleShot(0, this, &TformOcupacoesFNRH::buscarPessoa);
    else carregarPessoa();
}

void TformOcupacoesFNRH::carregarPessoa()
{
    if (pessoaid.isEmpty()) return;
    CamposFNRH campos;
    QString erro;
    // Today's date is passed in, so lerPessoaFNRH need not take it from the clock. A false result
    // with an empty erro is taken as a person not found.
    if (lerPessoaFNRH(formBanco().Banco(), pessoaid, QDate::currentDate(), &campos, &erro)) preencher(campos);
    else if (erro.isEmpty()) mensagens().avisar(QStringLiteral("Pessoa não localizada..."));
}

void TformOcupacoesFNRH::buscarPessoa()
{
    const QString escolhida = escolherPessoa(this);
    // An empty id means nobody was chosen; the current person and the boxes stay as they are.
    if (escolhida.isEmpty()) return;
    pessoaid = escolhida;
    carregarPessoa();
}

QMap<QString, QString> TformOcupacoesFNRH::variaveis() const
{
    CamposFNRH caixas;
    for (auto it = m_caixas.cbegin(); it != m_caixas.cend(); ++it) caixas.insert(it.key(), it.value()->text());
    QStringList marcadas;
    // A QHash has no fixed order, so the names in marcadas come in no particular order and nothing
    // may depend on it.
    for (auto it = m_marcas.cbegin(); it != m_marcas.cend(); ++it)
        if (it.value()->isChecked()) marcadas << it.key();
    return variaveisFNRH(caixas, marcadas, lerSessao(&TSessaoGlobal::sistemaSite));
}

void TformOcupacoesFNRH::imprimir()
{
    QString modelo, erro;
    // Without the template there is nothing to fill, so printing ends here with the reader's
    // message.
    if (!lerModeloRelatorio(kModeloFNRH, &modelo, &erro)) {
        mensagens().erro(erro);
        return;
    }
    QMap<QString, QString> v = variaveisPadraoRelatorio(windowTitle());
    const QMap<QString, QString> proprias = variaveis();
    // The form's own variables go in last: insert() replaces an existing key, so they win over a
    // standard variable of the same name.
    for (auto it = proprias.cbegin(); it != proprias.cend(); ++it) v.insert(it.key(), it.value());
    // The boxes go in as values: the template engine escapes them and never reads them as
    // template text, whatever was typed.
    mostrarRelatorio(expandirModeloRelatorio(modelo, v, nullptr));
}

/*
 * Edits a company and its main address in one window, as two tabs over two records. The
 * constructor describes the fields as tables that the base form turns into controls, the first tab
 * tied to the company row and the second to the child record endereco. validar checks the document
 * and settles the status through the company rules, putting the result in the record. aposGravar
 * then carries a changed name over to the program's current selection.
 */
#include "registers/pessoas/windows/uEmpresasFormulario.h"

#include "core/text/funcaoCNPJCPF.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/mensagens.h"
#include "core/records/statusRegistro.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/pessoas/funcaoEmpresas.h"

#include <QButtonGroup>
#include <QTabWidget>
#include <QVBoxLayout>

TformEmpresasFormulario::TformEmpresasFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formEmpresasFormulario"), QStringLiteral("empresas"), pai)
    , endereco(enderecoEmpresa())
{
    setWindowTitle(QStringLiteral(".:: Empresa - Formulário de Cadastro ::."));
    const auto M = FormatoEdicao::Maiusculas;
    auto* abas = new QTabWidget(this);
    auto* principal = new QWidget(abas);
    // The coluna given here is also the key by which validar finds things again, as in
    // controle("docfin") and grupo("status"), so renaming one means changing both places.
    montarCampos(principal, {
        {.rotulo = "Descrição", .coluna = "descricao", .formato = M, .obrigatorio = true, .nome = "edDescricao",
         .mensagem = "Informe a descrição da Empresa ou Negócio."},
        {.rotulo = "Razão Social", .coluna = "nome", .formato = M, .obrigatorio = true, .nome = "edNome",
         .mensagem = "Informe o Nome da Empresa ou Negócio."},
        {.rotulo = "Nome Fantasia", .coluna = "apelido", .formato = M, .nome = "edApelido"},
        {.rotulo = "CNPJ", .coluna = "docfin", .mascara = Mascara::CPFouCNPJ, .nome = "edDocfin"},
        {.rotulo = "Inscrição Estadual", .coluna = "docid", .formato = M, .nome = "edDocid"},
        {.rotulo = "Telefone", .coluna = "fone1", .formato = M, .nome = "edFone1"},
        {.rotulo = "E-mail", .coluna = "email", .formato = FormatoEdicao::Minusculas, .nome = "edEmail"},
        {.rotulo = "Slogan", .coluna = "slogan", .nome = "edSlogan"},
        {.rotulo = "Status", .coluna = "status", .nome = "grupoStatus", .tipo = TipoCampo::Radios,
         .opcoes = {{"Ativa", kStatusAtivo}, {"Desativada", kStatusInativo}}},
    });
    abas->addTab(principal, QStringLiteral("Dados Principais"));

    auto* pagEndereco = new QWidget(abas);
    // The last argument ties these fields to the address record; the call for the first tab leaves
    // it out and works on the company row.
    montarCampos(pagEndereco, {
        {.rotulo = "Logradouro", .coluna = "logradouro", .formato = M, .nome = "edLogradouro"},
        {.rotulo = "Número", .coluna = "numero", .formato = M, .nome = "edNumero"},
        {.rotulo = "Complemento", .coluna = "complemento", .formato = M, .nome = "edComplemento"},
        {.rotulo = "CEP", .coluna = "cep", .mascara = Mascara::CEP, .nome = "edCep"},
        {.rotulo = "Município", .coluna = "municipio", .formato = M, .nome = "edMunicipio"},
        {.rotulo = "Bairro", .coluna = "bairro", .formato = M, .nome = "edBairro"},
        {.rotulo = "UF", .coluna = "uf", .nome = "cbUf",
         .opcoes = opcoesDeTextos({"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                                   "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"})},
        {.rotulo = "País", .coluna = "pais", .formato = M, .nome = "edPais", .foraDaTabulacao = true},
    }, &endereco);
    abas->addTab(pagEndereco, QStringLiteral("Endereço"));
    // Makes the address part of this form's record, with the text that introduces a failure to
    // load it.
    incluirFilho(&endereco, QStringLiteral("Erro ao carregar endereço:"));

    auto* l = new QVBoxLayout(this);
    l->addWidget(abas);
    l->addWidget(barraBotoes());
}

QVariantMap TformEmpresasFormulario::valoresNovo() const { return {{"status", kStatusAtivo}}; }

bool TformEmpresasFormulario::validar()
{
    // The same check as every other record with a CPF or CNPJ.
    if (tipoDocumento(registro().valor("docfin").toString()) == TipoDocumento::Invalido) {
        // Only Invalido is refused here; the other results of tipoDocumento pass. The focus goes
        // back to the field so that it can be corrected.
        mensagens().avisar(QStringLiteral("CNPJ ou CPF inválidos"));
        controle("docfin")->setFocus();
        return false;
    }
    QString mensagem;
    // A company being inserted has no stored status, so it counts as inactive and the last-active
    // check does not apply. For an existing one the status is looked up by id in the table,
    // because the record on screen may already hold the new choice.
    const int gravado = registro().estado() == RegistroBuffer::Estado::Inserindo
                            ? kStatusInativo
                            : obterNomeID(QStringLiteral("empresas"), QStringLiteral("status"), id, QStringLiteral("0")).toInt();
    QButtonGroup* status = grupo("status");
    // For example, stored 1 with "Desativada" marked and no other active company gives novo = 1
    // and a message; with another one active it gives 0 and no message.
    const int novo = statusEmpresaAoSalvar(id, gravado, valorMarcado(status) == kStatusAtivo, &mensagem);
    // A message means that the deactivation was refused. This does not stop the save: the radio
    // button goes back to active, to match what is stored, and the other changes go through.
    if (!mensagem.isEmpty()) {
        mensagens().avisar(mensagem);
        botaoDoValor(status, kStatusAtivo)->setChecked(true);
    }
    // The decided status replaces whatever the radio buttons had put in the record.
    registro().definir("status", novo);
    return true;
}

bool TformEmpresasFormulario::aposGravar()
{
    // Called for any saved company; the function itself ignores those that are not the current
    // selection. The name passed on is the "Razão Social" field, not the description or the trade
    // name.
    atualizarNomeEmpresaSelecionada(id, registro().valor("nome").toString());
    return true;
}

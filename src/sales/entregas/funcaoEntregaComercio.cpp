/*
 * Finds a customer by telephone and prepares the delivery address row of a sale.
 * abrirEnderecoEntrega loads the sale's row or starts a new one, which copiarEnderecoPessoa fills
 * from the customer's address. These functions change just the RegistroBuffer in memory; posting
 * is left to the caller, with enderecoEntregaGravavel as the test to apply first.
 */
#include "sales/entregas/funcaoEntregaComercio.h"

#include "core/data/conexao/uBanco.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const char* const kColunasEndereco[] = {"nome", "logradouro", "numero", "complemento", "bairro",
                                        "cep",  "pais",       "uf",     "municipio"};
}

PessoaEncontrada pessoaPorTelefone(const QString& telefone)
{
    PessoaEncontrada p;
    if (telefone.trimmed().isEmpty()) return p;
    QSqlQuery q(formBanco().Banco());
    q.prepare(QStringLiteral("SELECT FIRST 1 \"id\", \"nome\" FROM \"pessoas\" WHERE \"status\" = 1 AND "
                             "(\"fone1\" = ? OR \"fone2\" = ? OR \"fone3\" = ?) ORDER BY \"id\""));
    for (int i = 0; i < 3; ++i) q.addBindValue(telefone);
    // A failed query ends like an unknown number: both ids stay empty and encontrada() is false.
    if (q.exec() && q.next()) {
        p.id = q.value(0).toString();
        p.nome = q.value(1).toString();
    }
    return p;
}

bool copiarEnderecoPessoa(RegistroBuffer& endereco, const QString& pessoaId, bool somenteAtivo, bool comLink)
{
    if (pessoaId.trimmed().isEmpty() || endereco.estado() == RegistroBuffer::Estado::Fechado) return false;
    QSqlQuery q(formBanco().Banco());
    q.prepare(QStringLiteral("SELECT FIRST 1 * FROM \"enderecos\" WHERE \"origemid\" = ?") +
              (somenteAtivo ? QStringLiteral(" AND \"status\" = 1") : QString()) + QStringLiteral(" ORDER BY \"id\""));
    q.addBindValue(pessoaId);
    // Leaving before editar() keeps a browsed row in browse state when there is nothing to copy.
    if (!q.exec() || !q.next()) return false;
    if (endereco.estado() == RegistroBuffer::Estado::Navegando) endereco.editar();
    for (const char* c : kColunasEndereco) endereco.definir(QString::fromLatin1(c), q.value(c));
    if (comLink) endereco.definir(QStringLiteral("link"), q.value("link"));
    return true;
}

bool abrirEnderecoEntrega(RegistroBuffer& endereco, const QString& comercioId, const QString& pessoaId, QString* erro)
{
    const QSqlDatabase db = formBanco().Banco();
    endereco = RegistroBuffer(QStringLiteral("enderecos"));
    QString falha;
    if (endereco.carregar(db, comercioId, &falha)) {
        endereco.editar();
        return true;
    }
    // carregar also answers false when the row does not exist; an error text is what tells a
    // database failure from that case.
    if (!falha.isEmpty()) {
        if (erro) *erro = falha;
        return false;
    }
    endereco.inserir(comercioId, {{"origemid", comercioId}, {"origemtabela", QStringLiteral("comercios")}});
    // The result is ignored because a customer without an address is acceptable: the new row then
    // keeps just its origin fields, to be filled in by hand.
    copiarEnderecoPessoa(endereco, pessoaId, false, false);
    return true;
}

bool enderecoEntregaGravavel(const RegistroBuffer& endereco)
{
    return endereco.estado() != RegistroBuffer::Estado::Fechado &&
           !endereco.valor(QStringLiteral("logradouro")).toString().trimmed().isEmpty();
}

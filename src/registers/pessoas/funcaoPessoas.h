#pragma once
#include "core/data/filtroSQL.h"
#include "core/text/funcaoCNPJCPF.h"
#include "core/records/registroBuffer.h"

#include <QString>
#include <QVariantMap>

// People ("pessoas"): customers, suppliers, employees, drivers, owners, guests. They belong to
// the cloud account, not to a company: nothing here writes or filters on their empresaid.
// A person's main address is the first active "enderecos" row whose origemid is the person.

inline const QString kTipoCategoriaPessoas = QStringLiteral("pessoascategorias");

// Whether another active person (status 1, a different id) has the same name (trimmed), the
// same document (its digits) or the same e-mail (as given). An empty value is never a
// duplicate, and an unreadable table answers false. Each is one read on the main connection.
bool pessoaNomeDuplicado(const QString& pessoaId, const QString& nome);
bool pessoaDocumentoDuplicado(const QString& pessoaId, const QString& documento);
bool pessoaEmailDuplicado(const QString& pessoaId, const QString& email);

// Columns of a new person, and of a new main address.
QVariantMap valoresNovaPessoa();
QVariantMap valoresNovoEnderecoPessoa();

// The caption of the document field for what was typed: "CPF", "CNPJ", or "CPF / CNPJ".
QString rotuloDocumento(TipoDocumento tipo);

// Whether the e-mail (blanks around it ignored, any letter case) is the cloud account's, which
// only the administrator may use: it is the administrator's login.
bool emailDaConta(const QString& email);

// The password field at save: an empty field (or blanks) keeps what is stored; anything else
// is stored only as its hash (funcaoSenha), never as typed. Falhou: hashing failed and the
// row is unchanged.
enum class ResultadoSenha { Mantida, Trocada, Falhou };
ResultadoSenha definirSenhaPessoa(RegistroBuffer& pessoa, const QString& digitada);

// The checks of "Salvar" before the row is posted, telling the user through mensagens():
// a name is required; the account's e-mail is refused (and cleared) for anybody but the
// administrator; a document that another active person has is stored only when the user
// confirms. When it passes, the document and phones are reduced to their digits, the e-mail
// trimmed and the address's CEP reduced to digits (endereco may be null).
enum class ValidacaoPessoa { Ok, NomeVazio, EmailDaConta, DocumentoDuplicado };
ValidacaoPessoa validarGravacaoPessoa(RegistroBuffer& pessoa, RegistroBuffer* endereco);

// Filters of the person search.
struct FiltroPessoas
{
    int status = 1;             // 1 active, 0 inactive; removed people (-2) never
    QString texto;              // name, id, nickname, identity number or e-mail; its digits also in the document and phones
    QString categoriaId;        // empty: every category
    int mesAniversario = 0;     // 1 to 12: born in that month of any year; 0: any
    bool somenteFuncionarios = false; // only people who hold some right
};

// The matching people, ordered by name, with the columns the person search lists: id, nome,
// docfin, apelido, docid, fone1, fone2, fone3, email and nascimento (a pick reads the rest
// by id). Written for the main database
// (Firebird); with a text, the trigrams the database keeps beside the table (funcaoBuscaTexto)
// narrow the rows read, when they are built on the main connection.
ConsultaSQL consultaPessoas(const FiltroPessoas& filtro);

// A query of one number: how many rows the query of consultaPessoas(filtro) reads and sorts
// before its first one comes, counted up to one past limite. Empty when that is not known
// beforehand: no text, a text so short that the list walks the name index, or no trigrams.
ConsultaSQL custoConsultaPessoas(const FiltroPessoas& filtro, int limite);

#include "registers/pessoas/funcaoPessoas.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/funcaoSenha.h"
#include "core/text/funcaoSoNumeros.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "schema/derivados/funcaoBuscaTexto.h"

#include <QSqlQuery>

namespace {
bool outraPessoaAtivaCom(const char* coluna, const QString& pessoaId, const QString& valor)
{
    if (valor.isEmpty()) return false;
    QSqlQuery q(formBanco().Banco());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT \"id\" FROM \"pessoas\" WHERE \"status\" = 1 AND \"id\" <> ? AND \"%1\" = ?")
                       .arg(QLatin1String(coluna))))
        return false;
    q.addBindValue(pessoaId);
    q.addBindValue(valor);
    return q.exec() && q.next();
}

void guardarDigitos(RegistroBuffer& r, const QString& campo)
{
    if (!r.temCampo(campo)) return;
    const QVariant v = r.valor(campo);
    if (v.isNull()) return;
    // A CNPJ keeps its letters.
    const QString d = campo == QLatin1String("docfin") ? caracteresDocumento(v.toString()) : soNumeros(v.toString());
    if (d != v.toString()) r.definir(campo, d);
}
}

bool pessoaNomeDuplicado(const QString& pessoaId, const QString& nome)
{
    return outraPessoaAtivaCom("nome", pessoaId, nome.trimmed());
}

bool pessoaDocumentoDuplicado(const QString& pessoaId, const QString& documento)
{
    return outraPessoaAtivaCom("docfin", pessoaId, caracteresDocumento(documento));
}

bool pessoaEmailDuplicado(const QString& pessoaId, const QString& email)
{
    return outraPessoaAtivaCom("email", pessoaId, email);
}

QVariantMap valoresNovaPessoa() { return {{"status", 1}}; }

QVariantMap valoresNovoEnderecoPessoa()
{
    return {{"nome", "PRINCIPAL"}, {"origemtabela", "pessoas"}, {"status", 1}, {"pais", "BRASIL"}};
}

QString rotuloDocumento(TipoDocumento tipo)
{
    switch (tipo) {
    case TipoDocumento::CPF: return QStringLiteral("CPF");
    case TipoDocumento::CNPJ: return QStringLiteral("CNPJ");
    default: return QStringLiteral("CPF / CNPJ");
    }
}

bool emailDaConta(const QString& email)
{
    const QString conta = lerSessao(&TSessaoGlobal::firebaseEmail).trimmed();
    return !conta.isEmpty() && email.trimmed().compare(conta, Qt::CaseInsensitive) == 0;
}

ResultadoSenha definirSenhaPessoa(RegistroBuffer& pessoa, const QString& digitada)
{
    if (normalizarSenha(digitada).isEmpty()) return ResultadoSenha::Mantida;
    const QString hash = gerarHashSenha(digitada);
    if (hash.isEmpty() || !pessoa.definir(QStringLiteral("senha"), hash)) return ResultadoSenha::Falhou;
    return ResultadoSenha::Trocada;
}

ValidacaoPessoa validarGravacaoPessoa(RegistroBuffer& pessoa, RegistroBuffer* endereco)
{
    if (pessoa.valor("nome").toString().trimmed().isEmpty()) {
        mensagens().avisar(QStringLiteral("Para cadastrar uma pessoa é necessário informar o nome"));
        return ValidacaoPessoa::NomeVazio;
    }
    // Checked again here, not only when the field is left: whoever holds the account's e-mail
    // could log in as an employee with the administrator's login.
    if (!ehAdministrador(pessoa.id()) && emailDaConta(pessoa.valor("email").toString())) {
        mensagens().avisar(QStringLiteral("Você não pode usar o e-mail do Administrador no cadastro de outras pessoas."));
        pessoa.definir("email", QString());
        return ValidacaoPessoa::EmailDaConta;
    }
    const QString documento = caracteresDocumento(pessoa.valor("docfin").toString());
    if (!documento.isEmpty() && pessoaDocumentoDuplicado(pessoa.id(), documento)
        && !mensagens().confirmar(QStringLiteral("AVISO: Já existe um outro cadastro com o mesmo CPF/CNPJ.\r\r"
                                                 "Você deseja duplicar este cadastro?")))
        return ValidacaoPessoa::DocumentoDuplicado;

    for (const char* campo : {"docfin", "fone1", "fone2", "fone3"}) guardarDigitos(pessoa, campo);
    const QVariant email = pessoa.valor("email");
    if (!email.isNull() && email.toString() != email.toString().trimmed()) pessoa.definir("email", email.toString().trimmed());
    if (endereco) guardarDigitos(*endereco, QStringLiteral("cep"));
    return ValidacaoPessoa::Ok;
}

namespace {
// The texts whose trigrams narrow a search: the text typed, and its digits for the documents
// and phones; none when the trigrams are not there to read.
QStringList textosDosCandidatos(const QString& texto, const QString& digitos)
{
    if (texto.isEmpty() || !buscaTextoDisponivel(formBanco().Banco(), QStringLiteral("pessoas"))) return {};
    QStringList textos{texto};
    if (!digitos.isEmpty()) textos << digitos;
    return textos;
}

// Without a text, or with one so short that most rows match (one or two letters or digits),
// the list walks the name index, which shows the first rows at once and stops when a newer
// text replaces it; with a longer text few rows match, and sorting them beats walking the
// whole index.
bool listaPeloIndiceDoNome(const QString& texto, const QString& digitos)
{
    return texto.size() < 3 || (!digitos.isEmpty() && digitos.size() < 3);
}
}

ConsultaSQL consultaPessoas(const FiltroPessoas& f)
{
    FiltroSQL filtro;
    filtro.diferente("p.status", -2);
    if (!f.categoriaId.isEmpty()) filtro.igual("p.categoriaid", f.categoriaId);
    const QString texto = f.texto.trimmed();
    const QString digitos = soNumeros(texto);
    if (!texto.isEmpty()) {
        FiltroSQL noId, nosTextos, nosNumeros;
        noId.contemExato({"p.id"}, texto);
        nosTextos.contem({"p.nome", "p.apelido", "p.docid", "p.email"}, texto);
        // Documents and phones are stored as digits: "(11) 9999-0000" finds "1199990000".
        nosNumeros.contemExato({"p.docfin", "p.fone1", "p.fone2", "p.fone3"}, digitos);
        // The plain comparisons first: a row they find is not put through the letters' classes.
        filtro.algum({noId, nosNumeros, nosTextos});
    }
    // With a text, the rows under its rarest trigram (and under its digits') are the only ones
    // that can match: the condition above then reads just those.
    QVariantList valoresCandidatos;
    QString candidatos;
    if (const QStringList textos = textosDosCandidatos(texto, digitos); !textos.isEmpty())
        candidatos = candidatosBuscaTexto(QStringLiteral("pessoas"), textos, QStringLiteral("c"), &valoresCandidatos);
    // Only what the list shows: the server sorts and sends every column read, and the person's
    // other columns (up to a long note) cost more than these for each row.
    QStringList colunas;
    for (const char* coluna : {"id", "nome", "docfin", "apelido", "docid", "fone1", "fone2", "fone3", "email", "nascimento"})
        colunas << QStringLiteral("p.\"%1\"").arg(QLatin1String(coluna));
    const QString selecao = "SELECT " + colunas.join(QStringLiteral(", ")) + " FROM ";
    ConsultaSQL c = filtro.montar(candidatos.isEmpty() ? selecao + QStringLiteral("\"pessoas\" p")
                                                       : selecao + candidatos + " JOIN \"pessoas\" p ON p.\"id\" = c.\"linhaid\"");
    c.valores = valoresCandidatos + c.valores;
    // Nearly every row is active: through the status index the server would first mark every
    // such row (tens of milliseconds for 100,000) before the first one comes ("+ 0" keeps it off).
    c.texto += QStringLiteral(" AND p.\"status\" + 0 = ?");
    c.valores << f.status;
    if (f.mesAniversario >= 1 && f.mesAniversario <= 12) {
        c.texto += QStringLiteral(" AND EXTRACT(MONTH FROM p.\"nascimento\") = ?");
        c.valores << f.mesAniversario;
    }
    if (f.somenteFuncionarios) {
        c.texto += QStringLiteral(" AND EXISTS (SELECT 1 FROM \"permissoes\" pm WHERE pm.\"funcionarioid\" = p.\"id\" "
                                  "AND pm.\"permissao\" <> ?)");
        c.valores << kPermissaoRevogada;
    }
    // "|| ''" keeps the server off the name index when the rows are sorted.
    c.texto += listaPeloIndiceDoNome(texto, digitos) ? QStringLiteral(" ORDER BY p.\"nome\"")
                                                     : QStringLiteral(" ORDER BY p.\"nome\" || ''");
    return c;
}

ConsultaSQL custoConsultaPessoas(const FiltroPessoas& f, int limite)
{
    const QString texto = f.texto.trimmed();
    const QString digitos = soNumeros(texto);
    // A walk of the name index costs what it finds on its way, which nothing counts beforehand.
    if (listaPeloIndiceDoNome(texto, digitos)) return {};
    ConsultaSQL c;
    if (const QStringList textos = textosDosCandidatos(texto, digitos); !textos.isEmpty())
        c.texto = contagemCandidatosBuscaTexto(QStringLiteral("pessoas"), textos, limite, &c.valores);
    return c;
}

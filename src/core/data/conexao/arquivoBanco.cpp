#include "core/data/conexao/arquivoBanco.h"
#include "core/data/conexao/bancoInterno.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/settings/uCriptografia.h"

using namespace bancoInterno;

namespace {
QString alvoFirebird(const ParametrosBanco& p)
{
    if (p.host.isEmpty()) return p.arquivo;
    return QStringLiteral("%1/%2:%3").arg(p.host).arg(p.porta).arg(p.arquivo);
}

// The attach parameters with the user and password.
QByteArray dpbComUsuario(const ParametrosBanco& p)
{
    const QByteArray usuario = p.usuario.toUtf8(), senha = p.senha.toUtf8();
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(usuario.size())).append(usuario);
    dpb.append(char(isc_dpb_password)).append(char(senha.size())).append(senha);
    return dpb;
}
}

bool definirEscritaForcada(const ParametrosBanco& p, bool ligada, QString* erro)
{
    const QByteArray alvo = alvoFirebird(p).toUtf8();
    QByteArray dpb = dpbComUsuario(p);
    dpb.append(char(isc_dpb_force_write)).append(char(1)).append(char(ligada ? 1 : 0));
    ISC_STATUS_ARRAY st{};
    isc_db_handle db = 0;
    isc_attach_database(st, 0, alvo.constData(), &db, static_cast<short>(dpb.size()), dpb.constData());
    if (st[0] == 1 && st[1]) {
        if (erro) *erro = textoStatus(st);
        return false;
    }
    isc_detach_database(st, &db);
    return true;
}

bool criarBancoFirebirdVazio(const ParametrosBanco& p, QString* erro)
{
    const QString alvo = alvoFirebird(p);
    auto aspas = [](QString t) { return "'" + t.replace('\'', "''") + "'"; };
    // DDL takes no parameters; the path is ours and every text is quoted as a literal.
    const QByteArray sql = ("CREATE DATABASE " + aspas(alvo) + " USER " + aspas(p.usuario) + " PASSWORD "
                            + aspas(p.senha) + " PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                               .toUtf8();
    ISC_STATUS_ARRAY st{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_dsql_execute_immediate(st, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr);
    if (st[0] == 1 && st[1]) {
        if (erro) *erro = textoStatus(st);
        return false;
    }
    isc_detach_database(st, &db);
    return true;
}

QString senhaAdministradorBanco()
{
    const QString guardada = lerINIString("Banco_Dados", "SenhaSYSDBA", kArquivoConfigLocal, QString());
    if (guardada.isEmpty()) return QString::fromLatin1(kSenhaAdministradorPadrao);
    const QString s = descriptografar(guardada);
    return s.isEmpty() ? QString::fromLatin1(kSenhaAdministradorPadrao) : s;
}

bool gravarSenhaAdministradorBanco(const QString& senha)
{
    return gravarINIString("Banco_Dados", "SenhaSYSDBA", criptografar(senha), kArquivoConfigLocal);
}

EstadoArquivoBanco diagnosticarArquivoBanco(const ParametrosBanco& p, QString* erro)
{
    const QByteArray alvo = alvoFirebird(p).toUtf8();
    const QByteArray dpb = dpbComUsuario(p);
    ISC_STATUS_ARRAY st{};
    isc_db_handle db = 0;
    isc_attach_database(st, 0, alvo.constData(), &db, static_cast<short>(dpb.size()), dpb.constData());
    if (!(st[0] == 1 && st[1])) {
        isc_detach_database(st, &db);
        return EstadoArquivoBanco::Abre;
    }
    if (erro) *erro = textoStatus(st);
    if (st[1] == isc_bad_db_format) return EstadoArquivoBanco::NaoEhBanco;
    // A failed read of the file with no error of the system behind it: the file ends before
    // the database it begins with (an empty or cut copy). A disk error carries the system's
    // error and is left alone, as is a file that cannot be opened at all.
    if (st[1] != isc_io_error || st[2] != isc_arg_string || qstrcmp(reinterpret_cast<const char*>(st[3]), "read") != 0)
        return EstadoArquivoBanco::OutraFalha;
    for (const ISC_STATUS* s = st; *s != isc_arg_end; s += (*s == isc_arg_cstring ? 3 : 2))
        if ((*s == isc_arg_gds && s[1] == isc_io_read_err) || *s == isc_arg_unix) return EstadoArquivoBanco::OutraFalha;
    return EstadoArquivoBanco::NaoEhBanco;
}

#pragma once
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

// The TEF client is an outside program that takes its orders through exchange files: the
// program writes a request (intpos.001, written aside as intpos.tmp and renamed whole) into the
// request folder; the client acknowledges it with a status file (intpos.sts) and, for the
// operations that have one, leaves its answer (intpos.001) in the response folder. Each file is
// a list of "NNN-NNN = value" lines ending with "999-999 = 0", in Windows-1252 with CR LF.
// The client may write its file names in any letter case; they are matched without regard to it.
//
// Operations used here: ATV (is the client running?), ADM (its administrative menu), CRT (a
// card sale) and, for an approved answer that names a finalisation, CNF (confirm) or NCN
// (undo). Until a CNF arrives the client keeps the transaction pending.

// A failure to talk to the client (not running, a folder or file that cannot be used), with the
// message for the user.
class ErroTEF : public std::runtime_error
{
public:
    explicit ErroTEF(const QString& mensagem, bool recebida = false)
        : std::runtime_error(mensagem.toStdString())
        , m_recebida(recebida)
    {
    }
    QString mensagem() const { return QString::fromStdString(what()); }
    // The client had taken the request (it may still answer it later).
    bool recebida() const { return m_recebida; }

private:
    bool m_recebida = false;
};

// The fields of one exchange file, by tag ("000-000", "029-001" ...), in the order read.
class CamposTEF
{
public:
    void definir(const QString& tag, const QString& valor);
    QString valor(const QString& tag) const;
    bool contem(const QString& tag) const;
    QList<QPair<QString, QString>> lista() const { return m_campos; }
    // The file's text, "999-999 = 0" appended.
    QByteArray texto() const;
    // Lines that are not "tag = value" are skipped.
    static CamposTEF ler(const QByteArray& conteudo);

    QString cabecalho() const { return valor(QStringLiteral("000-000")); }
    QString identificacao() const { return valor(QStringLiteral("001-000")); }
    // Status 0 is an approval; anything else (or none) refuses.
    bool aprovada() const;
    QString rede() const { return valor(QStringLiteral("010-000")); }
    QString nsu() const { return valor(QStringLiteral("012-000")); }
    QString autorizacao() const { return valor(QStringLiteral("013-000")); }
    QString finalizacao() const { return valor(QStringLiteral("027-000")); }
    QString mensagemOperador() const { return valor(QStringLiteral("030-000")); }
    // 018-000; 1 when absent.
    int parcelas() const;
    // 003-000, in cents.
    double valorTotal() const;
    // 022-000 (ddMMyyyy) with 023-000 (HHmmss); invalid when absent.
    QDateTime dataHoraTransacao() const;
    // The receipt copies: 1 the customer's (713-nnn), 2 the shop's (715-nnn), each falling back
    // to the full receipt (029-nnn). With reduzida the customer's copy is the short one
    // (711-nnn) when the answer holds it. Empty when the answer holds none.
    QStringList comprovante(int via, bool reduzida = false) const;
    // Whether the answer holds the customer's short copy.
    bool temViaReduzida() const;

private:
    QList<QPair<QString, QString>> m_campos;
};

// The value of a tag in an answer's text (one "tag = value" per line): the first line whose
// start, trimmed, equals the tag ignoring letter case and that holds "="; the value trimmed,
// one pair of enclosing double quotes removed. Empty when no line has it.
QString funcaoTEFRetornarValorTag(const QString& conteudo, const QString& tag);

class ClienteTEF
{
public:
    ClienteTEF(const QString& pastaRequisicao, const QString& pastaResposta);

    // Time the client has to acknowledge a request (its status file).
    int esperaStatusMs = 7000;
    // Time it has to answer once acknowledged (the customer is at the PIN pad meanwhile).
    int esperaRespostaMs = 600000;
    // Run while waiting, so the windows stay responsive.
    std::function<void()> aoAguardar;

    // Sends the request (identification, value, etc. are the caller's fields) and waits for
    // the answer with the same identification. ErroTEF when the client does not take it, or
    // takes it (recebida) and does not answer in time. With manterResposta the answer file
    // stays in the response folder until removerResposta: an approval is not lost when the
    // program stops before it has stored it.
    // aoReceber runs once the client acknowledged the request (it holds it now), before its
    // acknowledgement is removed; also when the client took the request and did not acknowledge
    // it in time. aoEntregar runs with the request written whole aside, just before it is handed
    // to the client.
    CamposTEF requisitar(CamposTEF requisicao, bool manterResposta = false, const std::function<void()>& aoReceber = {},
                         const std::function<void()>& aoEntregar = {});
    // Whether the request with that identification is still in the request folder (the client
    // has not taken it), or its acknowledgement waits in the response folder unread (the client
    // took it): either way an answer may yet come.
    bool requisicaoComCliente(const QString& identificacao) const;
    // Whether the request with that identification was written aside and never handed over (the
    // program stopped before the rename): the file is removed, and no answer can come for it.
    bool requisicaoNaoEntregue(const QString& identificacao);
    // The whole answer in the response folder when it answers that request; nothing else.
    std::optional<CamposTEF> respostaGuardada(const QString& identificacao) const;
    // Removes that request's answer file (another request's is left).
    void removerResposta(const QString& identificacao);
    // Answers whether an answer left in the response folder still has to be stored (its
    // request is in flight); such a file is never cleared away by the next request.
    std::function<bool(const QString& identificacao)> respostaAguardada;
    // Takes a whole answer of another request that respostaAguardada names (a late answer to an
    // earlier payment, come while this one waits): it stores it into that request's record and
    // then clears it (removerResposta). Without it such a file is left where it is, never removed.
    std::function<void(ClienteTEF& cliente, const CamposTEF& resposta)> recolherRespostaAguardada;
    // Answers whether the operator gave up waiting for this request's answer; the wait then ends
    // as one that ran out (ErroTEF, recebida when the client took it), the request's record kept.
    std::function<bool()> desistir;
    // A request the client only acknowledges (CNF, NCN).
    void notificar(CamposTEF requisicao);
    // Whether the client is running: an ATV acknowledged in time.
    void verificarAtivo();

    // A fresh identification for the next request, unique across processes and stations.
    static QString novaIdentificacao();

private:
    void enviar(const CamposTEF& requisicao, const std::function<void()>& aoEntregar = {});
    // The response file's contents once a file matching nome (any letter case) holds the
    // identification; removed after reading unless manter, antesDeRemover run first.
    bool aguardar(const QString& nome, const QString& identificacao, int prazoMs, CamposTEF* lido, bool manter = false,
                  const std::function<void()>& antesDeRemover = {});
    // The answer file when it is whole and answers another request that is awaited: handed to
    // recolherRespostaAguardada. True when such an answer is in the folder (stored or not).
    bool recolherAlheia(const QString& identificacao);

    QString m_requisicao;
    QString m_resposta;
};

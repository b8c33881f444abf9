#pragma once
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The update check: at the end of start-up the program asks the maker's update service,
// under the site address, whether a newer version exists; at most once a day per installed
// version, on a pool thread, so a service that is down or slow holds nothing up and changes
// nothing. The outcome of the last check that got an answer is kept in config-global.ini,
// section "versao": "verificacao" (the day "yyyy-mm-dd" followed by the version), "ultima"
// (latest version) and "bloqueada" (this version must be updated, "1"/"0").
//
// Versions are compared as versions (1.2.10.0 is newer than 1.2.9.0): only a newer published
// version prompts. While the stored answer says this version is blocked, the service is asked
// at every start, so a block the service lifts stops at the next start.
//
// Request: GET <siteURL>central/atualizar.php?windowsauto=true&va=<version>&uid=<account id>,
// every value percent-encoded. Answer: {"ultimaversao": "<version>", "versoesbloqueadas":
// ["<version>", ...]} ("versoesbloqueadas" optional; elements that are not texts ignored).
//
// Settings in config-local.ini, section "Atualizacao": TempoLimiteMs (connect, each read or
// write; 5000) and PrazoTotalMs (the whole request; 15000).

// -1, 0 or 1 as a is older than, the same as or newer than b; missing parts count as 0. False
// in ok (and 0) when either is not a version of numbers separated by points.
int compararVersoes(const QString& a, const QString& b, bool* ok = nullptr);

QString urlConsultaAtualizacao(const QString& siteURL, const QString& versao, const QString& contaId);

struct ResultadoAtualizacao
{
    QString versaoAtual;
    QString ultimaVersao;
    bool bloqueada = false;
    bool consultouServico = false; // the service answered (and the file was written)

    // A newer version is published: the prompt.
    bool haNovaVersao() const;
    // After the prompt the program must end: this version is blocked and a newer one exists.
    bool atualizacaoObrigatoria() const { return haNovaVersao() && bloqueada; }
};

// The check itself, blocking (a pool thread calls it): reads the stored outcome, asks the
// service when needed and keeps its answer. Never throws.
ResultadoAtualizacao executarVerificacaoAtualizacao(const QString& versao, const QDate& hoje);

// Starts the check on the default thread pool and returns at once; the result comes to
// aoTerminar on the GUI thread (versao: the running program's).
void verificarAtualizacoes(std::function<void(const ResultadoAtualizacao&)> aoTerminar, const QString& versao);

// The prompt for a result with a newer version: offers the download page (abrirDownload on
// "Sim"), then tells that the update is mandatory when it is. Answers whether the program must
// end now.
bool avisoAtualizacao(const ResultadoAtualizacao& r, const std::function<void()>& abrirDownload);

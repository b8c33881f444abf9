#pragma once
#include "servers/comum/arquivosEstaticos.h"
#include "servers/comum/servidorHttp.h"
#include "servers/velmora/loginMovel.h"
#include "servers/velmora/paginasCatalogo.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// The waiters' pages server: its start, its static files and the HTTP server.
//
// The start reads the session of the company Quorvel last selected on this PC (as the
// order-tab server does), connects the database, reads the page files of the folder "movel"
// beside the program, builds the catalogue blocks and listens on [formStatusServidor]
// portaservidor (8081 by default: port 81 needs root on Linux). Without a selected company
// nothing is started. A page file that is missing or a database that does not connect is
// told in the warnings and the server still listens.

inline constexpr int kPortaVelmoraPadrao = 8081;

// The stored port; an empty or invalid value gives the default (told in *aviso when invalid).
int lerPortaVelmora(QString* aviso = nullptr);
// Stores the port of the window's box; an emptied box stores the default. False with the
// message in erro for a text that is not a port.
bool gravarPortaVelmora(const QString& texto, QString* erro);

class ServidorVelmora
{
public:
    ServidorVelmora();
    ~ServidorVelmora();

    // The whole start. False, with the message in erro, when no company is selected or the
    // port cannot be opened. host: the address to listen on (every IPv4 address by default).
    bool iniciar(QString* erro, const QString& host = QStringLiteral("0.0.0.0"), int porta = -1);
    // Starts or stops listening on a port (the window's button).
    bool escutar(const QString& host, int porta, QString* erro);
    // Stops the server (see ServidorHttp::parar): false when a request held by the database
    // was left behind, and the print queue was not waited for either.
    bool parar();
    bool ativo() const;
    int porta() const;

    // Reads the page files of "movel" again; every file missing is told in avisos().
    void carregarArquivos();
    // F5: the cached blocks again.
    void reconstruirCatalogo();
    // Rebuilds the blocks when categories, items, prices or complements changed since the last
    // look; true when it rebuilt. Runs on the calling thread.
    bool verificarMudancas();

    // Warnings of the start (missing files, database, port) for the window.
    QStringList avisos() const;

    void atender(const httplib::Request& req, httplib::Response& res);

    SessoesMovel& sessoes() { return m_sessoes; }
    CatalogoMovel& catalogo() { return m_catalogo; }

private:
    void avisar(const QString& texto);
    QString assinaturaCadastros();

    SessoesMovel m_sessoes;
    CatalogoMovel m_catalogo;
    std::unique_ptr<ServidorHttp> m_servidor;
    mutable QMutex m_trava;
    QStringList m_avisos;
    TextoEstatico m_movelJs, m_bootstrapCss, m_bootstrapJs, m_iconesCss, m_icone;
    QMutex m_travaAssinatura;
    QString m_assinatura;
};

// "http://" + this PC's address on the network + ":" + port.
QString enderecoVelmora(int porta);

#pragma once
#include "servers/comum/gzipHttp.h"
#include "servers/velmora/paginaMovel.h"

#include <QElapsedTimer>
#include <QHash>

#include <QByteArray>
#include <QMutex>
#include <QReadWriteLock>
#include <QString>

// The tab grid, the opening of a tab by number and the catalogue page.
//
// The catalogue page is assembled at every request from blocks kept in memory (categories,
// product forms, half-and-half containers), rebuilt as a whole by reconstruir (at start, on
// F5 and when the items change), and from two blocks made for the request: the complements
// and the cart with the order form of the request's user. A rebuild replaces the blocks under
// the lock, so an assembly never sees half a block. The last assembled page is also kept as
// "qvvendas.html" beside the program, written in the background so that no phone waits for
// the disk and at most once a second, the newest page winning. Phones that accept gzip get
// the page compressed: the cached blocks are compressed once per rebuild. The page is sent as
// its pieces, the cached blocks shared with every other request, never copied whole.

// GET /: the grid of active tabs of the selected company, free ones green (to the catalogue),
// busy ones red (to the payment of their open sale).
QString movelComandas();
// GET /comandaabrir?c=<number>.
QString movelAbrirComanda(const QString& numero, const UsuarioMovel& usuario, const QString& enderecoCliente);
// The cart block with the order form; the send button only for a user holding "Enviar
// Pedido do Móvel" (none for an assembly without a user).
QString movelCarrinho(const UsuarioMovel* usuario);
// The same with the right already known.
QString movelCarrinho(const UsuarioMovel* usuario, bool podeEnviar);

inline constexpr qint64 kReusoMs = 1000;

class CatalogoMovel
{
public:
    CatalogoMovel() = default;
    ~CatalogoMovel() { aguardarArquivo(); }
    CatalogoMovel(const CatalogoMovel&) = delete;
    CatalogoMovel& operator=(const CatalogoMovel&) = delete;

    // Reads the cached blocks from the database again and puts them in place.
    void reconstruir();
    // The whole catalogue page for the user (nullptr: an assembly outside a request), as a
    // gzip member when comprimido.
    QByteArray montar(const UsuarioMovel* usuario, const QString& enderecoCliente, bool comprimido = false);
    // The same page as its pieces in order (what the server sends).
    QList<QByteArray> montarPedacos(const UsuarioMovel* usuario, const QString& enderecoCliente, bool comprimido);
    // Waits until the page file holds the last assembled page (tests and shutdown).
    void aguardarArquivo();

private:
    struct Bloco
    {
        QByteArray texto;
        PedacoComprimido comprimido;
    };
    void gravarArquivo(const QList<QByteArray>& pedacos);

    QReadWriteLock m_trava;
    // categories (with the empty area after them), half-and-half containers, product forms
    Bloco m_categorias, m_divisoes, m_produtos;
    Bloco complementos(); // read again at most once a second, compressed with it
    bool podeEnviar(const UsuarioMovel* usuario);

    QMutex m_travaReuso;
    Bloco m_complementos;
    QElapsedTimer m_idadeComplementos;
    bool m_lendoComplementos = false;
    struct Direito
    {
        bool concedido = false;
        bool lendo = false;
        QElapsedTimer idade;
    };
    QHash<QString, Direito> m_direitos;
    QMutex m_travaArquivo;
    QList<QByteArray> m_pendente;
    bool m_gravando = false;
    QElapsedTimer m_ultimaGravacao;
};

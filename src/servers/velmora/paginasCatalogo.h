#pragma once
#include "servers/velmora/paginaMovel.h"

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
// the disk.

// GET /: the grid of active tabs of the selected company, free ones green (to the catalogue),
// busy ones red (to the payment of their open sale).
QString movelComandas();
// GET /comandaabrir?c=<number>.
QString movelAbrirComanda(const QString& numero, const UsuarioMovel& usuario, const QString& enderecoCliente);
// The cart block with the order form; the send button only for a user holding "Enviar
// Pedido do Móvel" (none for an assembly without a user).
QString movelCarrinho(const UsuarioMovel* usuario);

class CatalogoMovel
{
public:
    CatalogoMovel() = default;
    ~CatalogoMovel() { aguardarArquivo(); }
    CatalogoMovel(const CatalogoMovel&) = delete;
    CatalogoMovel& operator=(const CatalogoMovel&) = delete;

    // Reads the cached blocks from the database again and puts them in place.
    void reconstruir();
    // The whole catalogue page for the user (nullptr: an assembly outside a request).
    QByteArray montar(const UsuarioMovel* usuario, const QString& enderecoCliente);
    // Waits until the page file holds the last assembled page (tests and shutdown).
    void aguardarArquivo();

private:
    void gravarArquivo(const QByteArray& pagina);

    QReadWriteLock m_trava;
    QByteArray m_categorias, m_produtos, m_divisoes;
    QMutex m_travaArquivo;
    QByteArray m_pendente;
    bool m_gravando = false;
};

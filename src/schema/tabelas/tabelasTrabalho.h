#pragma once
#include <QSqlDatabase>
#include <QString>

// The tables of the SQLite work files beside the program (a cart being typed, a split bill, the
// ingredients of the price on screen, the PIX codes of a booklet). They hold a screen's state for
// a while and are made again when it starts, so they have no column passes: each is created
// whole by the statement here, the one place that names their columns.
enum class TabelaTrabalho {
    ItensVendaRapida,       // "tempcomerciositens": the quick sale's cart
    ItensDivisaoDisponiveis, // "itensdivisaodisponiveis": the lines of a bill still to split
    ItensDivisao,           // "itensdivisao": the lines of the part being paid
    InsumosPreco,           // "insumostemp": the ingredients of the price being typed
    CodigosPix,             // "codigopix": a booklet's PIX codes for its report
};

// CREATE TABLE IF NOT EXISTS for the table.
QString comandoCriarTabelaTrabalho(TabelaTrabalho t);
// Its name.
QString nomeTabelaTrabalho(TabelaTrabalho t);

// A private SQLite connection to one work file beside the program, named for its owner and
// this object (so two screens of the same kind never share it) and removed with it.
class ConexaoTrabalho
{
public:
    // prefixo names the connection ("vendarapida"); arquivo is the file's name in the program's
    // folder, resolved when it opens.
    ConexaoTrabalho(const QString& prefixo, const QString& arquivo);
    ~ConexaoTrabalho();
    ConexaoTrabalho(const ConexaoTrabalho&) = delete;
    ConexaoTrabalho& operator=(const ConexaoTrabalho&) = delete;

    // Opens the file (an open one stays as it is). False with the database's text.
    bool abrir(QString* erro);
    QSqlDatabase banco() const;
    // The file's full path, once open.
    QString caminho() const { return m_caminho; }

private:
    QString m_conexao;
    QString m_arquivo;
    QString m_caminho;
};

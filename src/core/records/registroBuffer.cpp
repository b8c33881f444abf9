#include "core/records/registroBuffer.h"

#include "core/data/conexao/reconexaoBanco.h"
#include "core/data/conexao/tiposColuna.h"
#include "core/data/conexao/transacaoBanco.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/funcaoTamanhoColunas.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
bool ehCarimbo(const QString& campo)
{
    return campo == QLatin1String("dataupdate") || campo == QLatin1String("sincronizado");
}

// NULL and an invalid value are the same "no value"; otherwise compare as stored.
bool iguais(const QVariant& a, const QVariant& b)
{
    const bool na = !a.isValid() || a.isNull();
    const bool nb = !b.isValid() || b.isNull();
    if (na || nb) return na == nb;
    if (a.typeId() == b.typeId()) return a == b;
    return a.toString() == b.toString();
}

// Whether another writer changed a column changed here since it was read (lido), to another
// value than the one here (meu): the one case in which a change of this buffer is not posted.
bool outroAlterou(const QVariant& lido, const QVariant& agora, const QVariant& meu)
{
    return !iguais(agora, lido) && !iguais(agora, meu);
}
}

RegistroBuffer::RegistroBuffer(const QString& tabela)
    : m_tabela(tabela)
{
}

bool RegistroBuffer::lerColunas(const QSqlDatabase& db, const QString& id, bool* achou, QString* erro, bool travar)
{
    *achou = false;
    if (!identificadorValido(m_tabela)) {
        if (erro) *erro = "Nome de tabela inválido: " + m_tabela;
        return false;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare("SELECT * FROM \"" + m_tabela + "\" WHERE \"id\" = ?" + (travar ? clausulaTravarLinhas(db) : QString()))) {
        if (erro) *erro = q.lastError().text();
        return false;
    }
    q.addBindValue(id);
    if (!q.exec()) {
        if (erro) *erro = q.lastError().text();
        return false;
    }
    // The statement's own column names: record() would ask the catalogue once for every
    // decimal column on Firebird, a round trip each at every opening of a record window.
    m_campos.clear();
    for (const QString& c : camposDaConsulta(q)) m_campos << c.toLower();
    m_gravados.clear();
    if (q.next()) {
        *achou = true;
        for (int i = 0; i < m_campos.size(); ++i) m_gravados.insert(m_campos[i], q.value(i));
    } else if (q.lastError().isValid()) {
        // A row taken as it is read meets another station's hold at the fetch: not a row gone.
        if (erro) *erro = textoErroBanco(db, q.lastError());
        return false;
    }
    return true;
}

bool RegistroBuffer::carregar(const QSqlDatabase& db, const QString& id, QString* erro)
{
    if (erro) erro->clear();
    bool achou = false;
    const bool ok = lerColunas(db, id, &achou, erro);
    if (!ok || !achou) {
        m_estado = Estado::Fechado;
        m_id.clear();
        m_gravados.clear();
        m_atuais.clear();
        return false;
    }
    m_id = id;
    m_atuais = m_gravados;
    m_estado = Estado::Navegando;
    return true;
}

bool RegistroBuffer::abrirParaEdicao(const QSqlDatabase& db, const QString& id, const QVariantMap& padroes,
                                     QString* erro)
{
    QString e;
    if (carregar(db, id, &e)) {
        editar();
        return true;
    }
    if (!e.isEmpty()) {
        if (erro) *erro = e;
        return false;
    }
    if (!inserir(id, padroes)) {
        if (erro) *erro = "Valores iniciais inválidos para " + m_tabela;
        return false;
    }
    return true;
}

void RegistroBuffer::editar()
{
    if (m_estado == Estado::Navegando) m_estado = Estado::Editando;
}

bool RegistroBuffer::inserir(const QString& id, const QVariantMap& padroes)
{
    if (m_campos.isEmpty() || id.isEmpty()) return false;
    for (auto it = padroes.cbegin(); it != padroes.cend(); ++it)
        if (!m_campos.contains(it.key())) return false;
    m_gravados.clear();
    m_atuais.clear();
    for (const QString& c : m_campos) m_atuais.insert(c, QVariant());
    for (auto it = padroes.cbegin(); it != padroes.cend(); ++it) m_atuais.insert(it.key(), it.value());
    m_atuais.insert(QStringLiteral("id"), id);
    m_id = id;
    m_estado = Estado::Inserindo;
    return true;
}

QVariant RegistroBuffer::valor(const QString& campo) const { return m_atuais.value(campo); }

bool RegistroBuffer::definir(const QString& campo, const QVariant& valor)
{
    if (m_estado == Estado::Fechado || !m_campos.contains(campo) || campo == QLatin1String("id") || ehCarimbo(campo))
        return false;
    if (m_estado == Estado::Navegando) m_estado = Estado::Editando;
    m_atuais.insert(campo, valor);
    return true;
}

QStringList RegistroBuffer::camposAlterados() const
{
    QStringList r;
    for (const QString& c : m_campos) {
        if (c == QLatin1String("id") || ehCarimbo(c)) continue;
        if (!iguais(m_atuais.value(c), m_gravados.value(c))) r << c;
    }
    return r;
}

bool RegistroBuffer::alterado() const { return m_estado == Estado::Inserindo || !camposAlterados().isEmpty(); }

bool RegistroBuffer::gravar(const QSqlDatabase& db, QString* erro)
{
    QVariantMap campos;
    for (const QString& c : camposAlterados()) campos.insert(c, m_atuais.value(c));
    // A number that does not fit its column (tipoColuna) is refused before anything is written:
    // it would be stored wrapped or as 0, or refused by the server in its own words.
    if (m_estado != Estado::Fechado)
        if (const QString p = problemaValoresLinha(m_tabela, campos); !p.isEmpty()) {
            if (erro) *erro = p;
            return false;
        }
    switch (m_estado) {
    case Estado::Fechado:
        if (erro) *erro = QStringLiteral("Nenhum registro aberto.");
        return false;
    case Estado::Inserindo:
        campos.insert(QStringLiteral("id"), m_id);
        if (inserirLinha(db, m_tabela, campos, erro).isEmpty()) return false;
        break;
    case Estado::Navegando:
    case Estado::Editando: {
        // Decided on the row as it stands, taken until the write's transaction ends: a second
        // writer waits behind this save and then meets what it wrote, whatever the stations'
        // clocks put in the stamp. A column changed here is posted unless another writer changed
        // it too since it was read; what they changed elsewhere stays as they wrote it.
        const QVariantMap lidos = m_gravados;
        const QStringList colunas = m_campos;
        bool achou = false, choque = false;
        QString e;
        const bool ok = Transacao{}.executar(
            db,
            [&](QSqlDatabase& t, QString* motivo) {
                choque = false;
                if (!lerColunas(t, m_id, &achou, motivo, true)) return false;
                if (!achou) return false;
                for (auto it = campos.cbegin(); it != campos.cend(); ++it)
                    if (outroAlterou(lidos.value(it.key()), m_gravados.value(it.key()), it.value())) {
                        choque = true;
                        return false;
                    }
                return atualizarLinha(t, m_tabela, m_id, campos, motivo);
            },
            &e);
        if (!ok) {
            const QString id = m_id;
            if (choque && carregar(db, id, nullptr)) {
                if (erro) *erro = kMensagemRegistroAlterado;
                return false;
            }
            // Gone, or unreadable: the buffer keeps what it had.
            m_id = id;
            m_campos = colunas;
            m_gravados = lidos;
            m_estado = Estado::Editando;
            if (erro) *erro = !e.isEmpty() ? e : !achou ? "Registro não encontrado: " + id : kMensagemRegistroAlterado;
            return false;
        }
        break;
    }
    }
    m_gravados = m_atuais;
    m_estado = Estado::Navegando;
    // Read back what was stored (the stamp, the table's defaults). The write has succeeded
    // whatever this read gives; on failure the buffer keeps the values it wrote.
    const QString id = m_id;
    const QVariantMap escritos = m_atuais;
    const QStringList campos_ = m_campos;
    if (!carregar(db, id, nullptr)) {
        m_id = id;
        m_campos = campos_;
        m_gravados = escritos;
        m_atuais = escritos;
        m_estado = Estado::Navegando;
    }
    return true;
}

bool RegistroBuffer::acompanhar(const QSqlDatabase& db, QString* erro)
{
    if (m_estado != Estado::Navegando && m_estado != Estado::Editando) return true;
    const QString id = m_id;
    const Estado estado = m_estado;
    const QStringList meus = camposAlterados();
    const QVariantMap lidos = m_gravados, atuais = m_atuais;
    const QStringList colunas = m_campos;
    QString e;
    if (!carregar(db, id, &e)) {
        m_id = id;
        m_campos = colunas;
        m_gravados = lidos;
        m_atuais = atuais;
        m_estado = estado;
        if (erro) *erro = e.isEmpty() ? "Registro não encontrado: " + id : e;
        return false;
    }
    for (const QString& c : meus)
        if (outroAlterou(lidos.value(c), m_gravados.value(c), atuais.value(c))) {
            // Another writer changed what was changed here too, to something else: theirs stays.
            if (estado == Estado::Editando) m_estado = Estado::Editando;
            if (erro) *erro = kMensagemRegistroAlterado;
            return false;
        }
    // A change the stored row already holds is no longer pending.
    for (const QString& c : meus) m_atuais.insert(c, atuais.value(c));
    m_estado = estado;
    return true;
}

void RegistroBuffer::cancelar()
{
    if (m_estado == Estado::Inserindo) {
        m_estado = Estado::Fechado;
        m_id.clear();
        m_atuais.clear();
        return;
    }
    m_atuais = m_gravados;
    if (m_estado == Estado::Editando) m_estado = Estado::Navegando;
}

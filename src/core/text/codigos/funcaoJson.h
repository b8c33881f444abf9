#pragma once
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// Readers of JSON answers of outside services. A dotted path ("order.orderId") walks nested
// objects; each reader answers false (and clears its output) when a member on the way is
// absent or of another kind.
bool jsonObterTexto(const QJsonValue& json, const QString& caminho, QString& texto);
bool jsonObterBooleano(const QJsonValue& json, const QString& caminho, bool& valor);
bool jsonObterObjeto(const QJsonValue& json, const QString& caminho, QJsonObject& objeto);
bool jsonObterArray(const QJsonValue& json, const QString& caminho, QJsonArray& array);

// One member of an object: text (empty when absent or null; a number as its text), a whole
// number (a JSON number, or its text; 0 for anything else) and a decimal (its text with "."
// as separator; 0 when empty or invalid).
QString jsonLerTexto(const QJsonObject& objeto, const QString& nome);
int jsonLerInteiro(const QJsonObject& objeto, const QString& nome);
double jsonLerDecimal(const QJsonObject& objeto, const QString& nome);

// A JSON text whose members keep the order they were added in (services that read their
// requests member by member). Every character below 32 or above 127 is written as a \u
// escape, so the body is plain ASCII whatever the texts hold.
class ObjetoJsonOrdenado
{
public:
    ObjetoJsonOrdenado& texto(const QString& nome, const QString& valor);
    ObjetoJsonOrdenado& inteiro(const QString& nome, qint64 valor);
    ObjetoJsonOrdenado& booleano(const QString& nome, bool valor);
    ObjetoJsonOrdenado& objeto(const QString& nome, const ObjetoJsonOrdenado& valor);
    // An array of already written JSON values.
    ObjetoJsonOrdenado& array(const QString& nome, const QList<QByteArray>& valores);
    QByteArray json() const;

    static QByteArray textoJson(const QString& valor);

private:
    QList<QPair<QString, QByteArray>> m_membros;
};

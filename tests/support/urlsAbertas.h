#pragma once
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Stands in for the desktop's URL handlers while it lives: records what the program would have
// opened for each of the given schemes instead of opening it.
class UrlsAbertas : public QObject
{
    Q_OBJECT
public:
    explicit UrlsAbertas(const QStringList& esquemas = {QStringLiteral("http"), QStringLiteral("https"),
                                                        QStringLiteral("file")});
    ~UrlsAbertas() override;

    QList<QUrl> urls;

public slots:
    void abrir(const QUrl& url);

private:
    QStringList m_esquemas;
};

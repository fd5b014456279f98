#include "layout_grade.h"

#include "data/funcoes.h"

#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QSet>
#include <QTableView>

namespace orvex {

namespace {

// A wider column comes from a damaged file: every column must fit on a screen.
constexpr int larguraMaxima = 4000;

} // namespace

LayoutGrade::LayoutGrade(QTableView *grade, const QString &arquivo)
    : QObject(grade)
    , m_grade(grade)
    , m_arquivo(arquivo)
{
    carrega();
    // Hiding a window hides its children too, so this runs when the grid's window closes.
    grade->installEventFilter(this);
}

QString LayoutGrade::nomeDaColuna(int secao) const
{
    const QAbstractItemModel *modelo = m_grade->model();
    const QString campo = modelo->headerData(secao, Qt::Horizontal, Qt::UserRole).toString();
    return campo.isEmpty() ? modelo->headerData(secao, Qt::Horizontal, Qt::DisplayRole).toString() : campo;
}

bool LayoutGrade::carrega()
{
    if (!m_grade->model() || !QFileInfo::exists(m_arquivo))
        return false;
    QHeaderView *cabecalho = m_grade->horizontalHeader();
    QHash<QString, int> secoes;
    for (int s = 0; s < cabecalho->count(); ++s)
        secoes.insert(nomeDaColuna(s), s);

    int posicao = 0;
    QSet<int> vistas;
    const QStringList linhas = le_arquivo_texto(m_arquivo).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &linha : linhas) {
        const QStringList partes = linha.trimmed().split(u'\t');
        if (partes.size() != 2)
            continue;
        bool ok = false;
        const int largura = partes.at(1).toInt(&ok);
        const int secao = secoes.value(partes.at(0), -1);
        if (!ok || secao < 0 || vistas.contains(secao))
            continue;
        vistas.insert(secao);
        cabecalho->moveSection(cabecalho->visualIndex(secao), posicao++);
        cabecalho->resizeSection(secao, qBound(cabecalho->minimumSectionSize(), largura, larguraMaxima));
    }
    m_carregado = m_carregado || !vistas.isEmpty();
    return !vistas.isEmpty();
}

bool LayoutGrade::grava() const
{
    // A grid without columns is one whose model is already gone: keep the file as it is.
    const QHeaderView *cabecalho = m_grade->horizontalHeader();
    if (!m_grade->model() || cabecalho->count() == 0)
        return false;
    QString texto;
    for (int visual = 0; visual < cabecalho->count(); ++visual) {
        const int secao = cabecalho->logicalIndex(visual);
        texto += nomeDaColuna(secao) + u'\t' + QString::number(cabecalho->sectionSize(secao)) + u'\n';
    }
    return grava_arquivo_texto(m_arquivo, texto);
}

bool LayoutGrade::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_grade && evento->type() == QEvent::Hide)
        grava();
    return QObject::eventFilter(objeto, evento);
}

} // namespace orvex

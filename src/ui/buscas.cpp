#include "buscas.h"

#include "data/banco.h"
#include "data/catalogo.h"

#include <QSqlField>

#include <algorithm>

namespace orvex {

namespace {

const QString codigo = QStringLiteral("codigo");
const QString nome = QStringLiteral("nome");
const QString descricao = QStringLiteral("descricao");
const QString grupo = QStringLiteral("grupo");
const QString subgrupo = QStringLiteral("subgrupo");

// By the fields as search keys, then by code: the same order on both engines,
// whatever their collations.
QList<QSqlRecord> ordenados(QList<QSqlRecord> linhas, const QStringList &campos)
{
    struct Item {
        QStringList chaves;
        qlonglong codigo;
        QSqlRecord registro;
    };
    QList<Item> itens;
    itens.reserve(linhas.size());
    for (QSqlRecord &r : linhas) {
        QStringList chaves;
        for (const QString &campo : campos)
            chaves << chaveDeBusca(r.value(campo).toString());
        itens.append({chaves, r.value(codigo).toLongLong(), std::move(r)});
    }
    std::sort(itens.begin(), itens.end(), [](const Item &a, const Item &b) {
        return a.chaves != b.chaves ? a.chaves < b.chaves : a.codigo < b.codigo;
    });
    QList<QSqlRecord> resultado;
    resultado.reserve(itens.size());
    for (Item &i : itens)
        resultado << std::move(i.registro);
    return resultado;
}

QList<ColunaGrade> colunasFuncionarios()
{
    return {{codigo, QStringLiteral("Código"), ColunaGrade::Formato::Inteiro, 70},
            {nome, QStringLiteral("Nome do Funcionário"), ColunaGrade::Formato::Texto, 320}};
}

QList<ColunaGrade> colunasServicos()
{
    return {{codigo, QStringLiteral("Código"), ColunaGrade::Formato::Inteiro, 70},
            {descricao, QStringLiteral("Descrição do Serviço"), ColunaGrade::Formato::Texto, 300},
            {QStringLiteral("valor"), QStringLiteral("Valor R$"), ColunaGrade::Formato::Valor, 90},
            {grupo, QStringLiteral("Grupo"), ColunaGrade::Formato::Texto, 180},
            {subgrupo, QStringLiteral("Subgrupo"), ColunaGrade::Formato::Texto, 180}};
}

QList<ColunaGrade> colunasFormas()
{
    return {{QStringLiteral("atalho"), QStringLiteral("Atalho"), ColunaGrade::Formato::Texto, 60},
            {descricao, QStringLiteral("Descrição"), ColunaGrade::Formato::Texto, 200},
            {QStringLiteral("descevento"), QStringLiteral("Ação para a forma de pagamento"), ColunaGrade::Formato::Texto,
             240}};
}

QList<ColunaGrade> colunasParcelamentos()
{
    return {{codigo, QStringLiteral("Código"), ColunaGrade::Formato::Inteiro, 70},
            {descricao, QStringLiteral("Descrição"), ColunaGrade::Formato::Texto, 260},
            {QStringLiteral("parcelas"), QStringLiteral("Qtde"), ColunaGrade::Formato::Inteiro, 60},
            {QStringLiteral("periodo"), QStringLiteral("Período"), ColunaGrade::Formato::Inteiro, 70},
            {QStringLiteral("partida"), QStringLiteral("Primeira"), ColunaGrade::Formato::Inteiro, 70}};
}

} // namespace

BuscaFuncionarios::BuscaFuncionarios(const Banco &banco, QObject *pai)
    : ModeloRegistros(colunasFuncionarios(), pai)
    , m_banco(banco)
{
}

bool BuscaFuncionarios::abre(QString *erro)
{
    QStringList campos;
    if (const Tabela *funcion = m_banco.esquema().tabela(QStringLiteral("funcion")))
        for (const Coluna &c : funcion->colunas)
            if (c.nome != u"senha" && c.nome != u"id")
                campos << Dialeto::nome(c.nome);
    auto linhas = m_banco.registros(QStringLiteral("SELECT %1 FROM funcion").arg(campos.join(u", ")), {}, erro);
    defineLinhas(linhas ? ordenados(std::move(*linhas), {nome}) : QList<QSqlRecord>());
    return linhas.has_value();
}

int BuscaFuncionarios::posicao(const QString &texto) const
{
    return linhaQueComeca(nome, texto);
}

BuscaServicos::BuscaServicos(const Banco &banco, QObject *pai)
    : ModeloRegistros(colunasServicos(), pai)
    , m_banco(banco)
{
}

bool BuscaServicos::abre(QString *erro)
{
    m_ordem = Ordem::Descricao;
    return carrega({}, erro);
}

bool BuscaServicos::carrega(const QString &palavras, QString *erro)
{
    m_filtrado = !palavras.isEmpty();
    QString sql = QStringLiteral("SELECT * FROM servicos");
    QVariantList valores;
    if (m_filtrado) {
        // The typed words are bound, never written into the statement.
        const QString termos = m_banco.dialeto().termosPalavras(palavras);
        if (termos.isEmpty()) { // only spaces and signs: no word can match
            defineLinhas({});
            return true;
        }
        sql += QStringLiteral(" WHERE ") + m_banco.dialeto().condicaoPalavras(*m_banco.esquema().tabela(QStringLiteral("servicos")));
        valores << termos;
    }
    auto lidas = m_banco.registros(sql, valores, erro);
    defineLinhas(lidas ? emOrdem(std::move(*lidas)) : QList<QSqlRecord>());
    return lidas.has_value();
}

void BuscaServicos::ordena(Ordem ordem)
{
    m_ordem = ordem;
    defineLinhas(emOrdem(linhas()));
}

QList<QSqlRecord> BuscaServicos::emOrdem(QList<QSqlRecord> lidas) const
{
    switch (m_ordem) {
    case Ordem::Codigo:
        return ordenados(std::move(lidas), {});
    case Ordem::Descricao:
        return ordenados(std::move(lidas), {descricao});
    case Ordem::GrupoSubgrupo:
        break;
    }
    return ordenados(std::move(lidas), {grupo, subgrupo});
}

int BuscaServicos::procura(const QString &texto)
{
    if (texto.isEmpty()) {
        if (m_filtrado)
            carrega({});
        return -1;
    }
    const int linha = linhaQueComeca(descricao, texto);
    if (linha >= 0)
        return linha;
    carrega(texto);
    return rowCount() > 0 ? 0 : -1;
}

BuscaFormas::BuscaFormas(const Banco &banco, QObject *pai)
    : ModeloRegistros(colunasFormas(), pai)
    , m_banco(banco)
{
}

bool BuscaFormas::abre(const FiltroFormas &filtro, QString *erro)
{
    QString sql = QStringLiteral("SELECT codigo, descricao, evento, atalho FROM formas WHERE descricao IS NOT NULL");
    QList<int> eventos(filtro.eventos.begin(), filtro.eventos.end());
    std::sort(eventos.begin(), eventos.end());
    QVariantList valores;
    if (!eventos.isEmpty()) {
        QStringList marcas;
        for (int e : eventos) {
            marcas << QStringLiteral("?");
            valores << e;
        }
        sql += QStringLiteral(" AND evento IN (%1)").arg(marcas.join(u", "));
    }
    auto lidas = m_banco.registros(sql, valores, erro);
    if (lidas) {
        for (QSqlRecord &r : *lidas) {
            QSqlField acao(QStringLiteral("descevento"), QMetaType(QMetaType::QString));
            acao.setValue(descevento(r.value(QStringLiteral("evento"))));
            r.append(acao);
        }
    }
    defineLinhas(lidas ? ordenados(std::move(*lidas), {descricao}) : QList<QSqlRecord>());
    return lidas.has_value();
}

int BuscaFormas::linhaDoAtalho(QChar atalho) const
{
    const QString tecla(atalho);
    for (int i = 0; i < rowCount(); ++i)
        if (registro(i).value(QStringLiteral("atalho")).toString().trimmed().compare(tecla, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

BuscaParcelamentos::BuscaParcelamentos(const Banco &banco, QObject *pai)
    : ModeloRegistros(colunasParcelamentos(), pai)
    , m_banco(banco)
{
}

bool BuscaParcelamentos::abre(QString *erro)
{
    auto lidas = m_banco.registros(QStringLiteral("SELECT * FROM desdobra"), {}, erro);
    defineLinhas(lidas ? ordenados(std::move(*lidas), {}) : QList<QSqlRecord>());
    return lidas.has_value();
}

} // namespace orvex

/*
 * Turns rows of iescpos into ModeloImpressora values. le_modelo reads one row by its code, and
 * decodifica_codigo converts each stored control-code text into its characters. A code not above
 * 0, or a row that is missing, gives back the default-constructed invalid model.
 */
#include "modelo.h"

#include "data/banco.h"

namespace orvex {

// Worked: "27#109" closes 27 at the "#" and 109 at the end, which gives two characters. "#27#"
// gives one, because the first "#" closes an empty number.
QString decodifica_codigo(const QString &codigo)
{
    QString resultado;
    qint64 numero = 0;
    bool temNumero = false;
    auto fecha = [&] {
        if (temNumero)
            resultado.append(numero <= 0xFFFF ? QChar(char16_t(numero)) : QChar(QChar::ReplacementCharacter));
        numero = 0;
        temNumero = false;
    };
    for (const QChar c : codigo) {
        if (c == u'#') {
            fecha();
        } else if (c >= u'0' && c <= u'9') {
            // Saturates: one absurd number must not wrap into a valid byte.
            numero = std::min<qint64>(numero * 10 + c.digitValue(), 0x10000);
            temNumero = true;
        }
    }
    fecha();
    return resultado;
}

QString ModeloImpressora::comando_barras(const QString &codigo) const
{
    // Characters beyond the 12th are dropped, and a shorter number is sent whole.
    return barras + codigo.left(12) + QChar(u'\0');
}

ModeloImpressora le_modelo(const Banco &local, int codigo)
{
    ModeloImpressora m;
    if (codigo <= 0)
        return m;
    auto q = local.consulta(
        QStringLiteral("SELECT inicializar, ativa_negrito, desativa_negrito, ativa_comprimido, desativa_comprimido, "
                       "ativa_expandido, desativa_expandido, guilhotina, gaveta, barras, beep, avanco, largura, "
                       "largura_comprimido FROM iescpos WHERE codigo = ?"),
        {codigo});
    if (!q || !q->next())
        return m;
    m.valido = true;
    // This array must keep the order of the SELECT's columns. The eleven code columns come first,
    // then avanco, largura and largura_comprimido at indexes 11 to 13.
    QString *codigos[] = {&m.inicializar,      &m.ativa_negrito,       &m.desativa_negrito, &m.ativa_comprimido,
                          &m.desativa_comprimido, &m.ativa_expandido, &m.desativa_expandido, &m.guilhotina,
                          &m.gaveta,           &m.barras,              &m.beep};
    int coluna = 0;
    for (QString *c : codigos)
        *c = decodifica_codigo(q->value(coluna++).toString());
    // A negative feed count becomes 0, and widths of 0 or less fall back to 40.
    m.avanco = std::max(0, q->value(coluna++).toInt());
    const int largura = q->value(coluna++).toInt();
    const int comprimido = q->value(coluna++).toInt();
    m.largura = largura > 0 ? largura : 40;
    m.largura_comprimido = comprimido > 0 ? comprimido : 40;
    return m;
}

} // namespace orvex

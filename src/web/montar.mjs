// Puts the style, the fields of the studies, the engine with the worker's script and the page's
// script into the page's markup, making the one self-contained file plovek.html. The fields are
// what the program CAMPOS.js (the studies' records, compiled for node) prints. The engine and the
// worker's script are held as the text of a script the browser does not run, from which the page
// starts its Worker.
//   node montar.mjs MOTOR.js CAMPOS.js TRABAJADOR.js PAGINA.html PAGINA.css PAGINA.js SALIDA.html
import { execFileSync } from 'node:child_process';
import { readFileSync, renameSync, writeFileSync } from 'node:fs';

const [motor, campos, trabajador, pagina, estilo, guion, salida] = process.argv.slice(2);
if (!salida) {
    console.error('uso: node montar.mjs MOTOR.js CAMPOS.js TRABAJADOR.js PAGINA.html PAGINA.css PAGINA.js SALIDA.html');
    process.exit(2);
}

// A script's text ends the element at its first "</script": none may hold one.
function texto(archivo) {
    const t = readFileSync(archivo, 'utf8');
    if (/<\/script/i.test(t)) throw new Error(`${archivo} holds "</script" and cannot be embedded`);
    return t;
}

const partes = {
    '<!-- PLOVEK-ESTILO -->': `<style>\n${readFileSync(estilo, 'utf8')}</style>`,
    '<!-- PLOVEK-ESTUDIOS -->': execFileSync(process.execPath, [campos], { encoding: 'utf8' }).trimEnd(),
    '<!-- PLOVEK-MOTOR -->':
        `<script type="text/plain" id="guion-trabajador">\n${texto(motor)}\n${texto(trabajador)}\n</script>`,
    '<!-- PLOVEK-GUION -->': `<script>\n${texto(guion)}\n</script>`,
};
let html = readFileSync(pagina, 'utf8');
for (const [marca, contenido] of Object.entries(partes)) {
    if (html.split(marca).length !== 2) throw new Error(`${pagina} must hold ${marca} once`);
    html = html.replace(marca, () => contenido);
}
writeFileSync(`${salida}.tmp`, html);
renameSync(`${salida}.tmp`, salida);

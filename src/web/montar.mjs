// Puts the style, the engine and the page's script into the page's markup, making the one
// self-contained file plovek.html.
//   node montar.mjs MOTOR.js PAGINA.html PAGINA.css PAGINA.js SALIDA.html
import { readFileSync, renameSync, writeFileSync } from 'node:fs';

const [motor, pagina, estilo, guion, salida] = process.argv.slice(2);
if (!salida) {
  console.error('uso: node montar.mjs MOTOR.js PAGINA.html PAGINA.css PAGINA.js SALIDA.html');
  process.exit(2);
}

// A script's text ends the element at its first "</script": none may hold one.
function script(archivo) {
  const texto = readFileSync(archivo, 'utf8');
  if (/<\/script/i.test(texto)) throw new Error(`${archivo} holds "</script" and cannot be embedded`);
  return `<script>\n${texto}\n</script>`;
}

const partes = {
  '<!-- PLOVEK-ESTILO -->': `<style>\n${readFileSync(estilo, 'utf8')}</style>`,
  '<!-- PLOVEK-MOTOR -->': script(motor),
  '<!-- PLOVEK-GUION -->': script(guion),
};
let html = readFileSync(pagina, 'utf8');
for (const [marca, texto] of Object.entries(partes)) {
  if (html.split(marca).length !== 2) throw new Error(`${pagina} must hold ${marca} once`);
  html = html.replace(marca, () => texto);
}
writeFileSync(`${salida}.tmp`, html);
renameSync(`${salida}.tmp`, salida);

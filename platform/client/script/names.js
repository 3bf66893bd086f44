// The wire's names as this script uses them: M.page, C.msgbox, E.Action, K.listbox,
// P.caption. Each group holds the names of the protocol's table (WIRE, generated from
// platform/protocol/Wire.def) and no others: naming one the table lacks throws at once, so
// the script cannot drift from the server.
function wireNames(group) {
  const names = Object.freeze(Object.fromEntries(WIRE[group].map((name) => [name, name])));
  return new Proxy(names, {
    get(target, name) {
      if (typeof name !== 'string') return undefined;
      if (Object.prototype.hasOwnProperty.call(target, name)) return target[name];
      throw new Error('not in the wire table: ' + group + ' ' + name);
    },
  });
}
const M = wireNames('message');
const C = wireNames('command');
const E = wireNames('event');
const K = wireNames('kind');
const P = wireNames('property');

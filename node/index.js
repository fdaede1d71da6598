'use strict';
// quorvanite for Node.js: release names parsed into plain objects by the
// native library. The module-level functions use one Parser over the default
// model, made on first use.
const path = require('node:path');
const { findModelDir, modelNotFound } = require('./lib/model');

const binding = require(path.join(__dirname, 'build', 'Release', 'quorvanite.node'));

class Parser extends binding.Parser {
  // options.modelDir: the model directory; the default model when absent.
  constructor(options = {}) {
    if (options === null || typeof options !== 'object') {
      const error = new TypeError('The "options" argument must be of type object');
      error.code = 'ERR_INVALID_ARG_TYPE';
      throw error;
    }
    const modelDir = options.modelDir ?? findModelDir();
    if (modelDir === null) throw modelNotFound();
    super(modelDir);
  }
}

let defaultParser = null;

function parser() {
  defaultParser ??= new Parser();
  return defaultParser;
}

module.exports = {
  Parser,
  parse: (name, options) => parser().parse(name, options),
  parseBatch: async (names, options) => parser().parseBatch(names, options),
  parseBatchSync: (names, options) => parser().parseBatchSync(names, options),
  setAccuracy: binding.setAccuracy,
  getAccuracy: binding.getAccuracy,
  defaultModelDir: findModelDir,
  abiVersion: binding.abiVersion,
  hasParsePath: binding.hasParsePath,
};

if (binding.hasParsePath) {
  module.exports.parsePath = (filePath, options) => parser().parsePath(filePath, options);
}

'use strict';
// quorvanite for Node.js: release names parsed into plain objects by the
// native library. The module-level functions use one Parser over the default
// model, made on first use.
const path = require('node:path');
const { findModelDir, modelNotFound } = require('./lib/model');
const { makeRecord, makeOrigin, integers, decimals } = require('./lib/records');

const binding = require(path.join(__dirname, 'build', 'Release', 'quorvanite.node'));
binding.useFactories(makeRecord, makeOrigin, integers, decimals);

class Parser {
  #native;

  // options.modelDir: the model directory; the default model when absent.
  constructor(options = {}) {
    if (options === null || typeof options !== 'object') {
      const error = new TypeError('The "options" argument must be of type object');
      error.code = 'ERR_INVALID_ARG_TYPE';
      throw error;
    }
    const modelDir = options.modelDir ?? findModelDir();
    if (modelDir === null) throw modelNotFound();
    this.#native = new binding.Parser(modelDir);
  }

  get modelDir() {
    return this.#native.modelDir;
  }

  parse(name, options) {
    return this.#native.parse(name, options);
  }

  parseBatchSync(names, options) {
    return this.#native.parseBatchSync(names, options);
  }

  async parseBatch(names, options) {
    return this.#native.parseBatch(names, options);
  }

  parsePath(filePath, options) {
    return this.#native.parsePath(filePath, options);
  }

  close() {
    this.#native.close();
  }
}

// Only libraries that read paths have it.
if (!binding.hasParsePath) delete Parser.prototype.parsePath;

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

{
  "targets": [
    {
      "target_name": "quorvanite",
      "sources": [
        "src/addon.cc",
        "src/arguments.cc",
        "src/batch_worker.cc",
        "src/errors.cc",
        "src/native_parser.cc",
        "src/parser_object.cc",
        "src/record_maker.cc"
      ],
      "include_dirs": [
        "<!(node -p \"require('node-addon-api').include_dir\")",
        "<!(node scripts/locate.js includeDir)"
      ],
      "defines": [
        "NAPI_VERSION=8",
        "NODE_ADDON_API_CPP_EXCEPTIONS",
        "NODE_ADDON_API_CPP_EXCEPTIONS_ALL",
        "NODE_ADDON_API_DISABLE_DEPRECATED",
        "<!@(node scripts/features.js)"
      ],
      "cflags!": ["-fno-exceptions", "-fno-rtti"],
      "cflags_cc!": ["-fno-exceptions", "-fno-rtti", "-std=gnu++17"],
      "cflags_cc": ["-std=c++17", "-Wall", "-Wextra"],
      "libraries": [
        "-L<!(node scripts/locate.js libDir)",
        "-lquorvanite",
        "-Wl,-rpath,'<!(node scripts/locate.js rpath)'"
      ]
    }
  ]
}

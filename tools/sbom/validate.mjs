// SPDX-FileCopyrightText: 2026 the console_suite developers
// SPDX-License-Identifier: MIT
// Validates CycloneDX 1.6 JSON SBOMs against CycloneDX's published JSON schema, as
// @cyclonedx/cyclonedx-library bundles it (with the SPDX licence list), with ajv: by the pinned
// release of the library and by the newest one, as package.json names them. Every package URL
// must also be as packageurl-js writes it back, so that tools that compare purls find them.
//   node tools/sbom/validate.mjs SBOM...
// Prints one line for each file; exits 1 if any is not valid.
import { readFile } from 'node:fs/promises'
import * as pinned from '@cyclonedx/cyclonedx-library'
import * as newest from '@cyclonedx/cyclonedx-library-newest'
import { PackageURL } from 'packageurl-js'

const files = process.argv.slice(2)
if (files.length === 0) {
  console.error('usage: node tools/sbom/validate.mjs SBOM...')
  process.exit(1)
}
const libraries = [['pinned', pinned], ['newest', newest]].map(([name, library]) =>
  [name, new library.Validation.JsonStrictValidator(library.Spec.Version.v1dot6)])

// Every "purl" in the document, with its JSON pointer.
function * purls (node, pointer = '') {
  if (Array.isArray(node)) {
    for (const [index, item] of node.entries()) yield * purls(item, `${pointer}/${index}`)
  } else if (node !== null && typeof node === 'object') {
    for (const [key, value] of Object.entries(node)) {
      if (key === 'purl' && typeof value === 'string') yield [`${pointer}/purl`, value]
      else yield * purls(value, `${pointer}/${key}`)
    }
  }
}

let failed = false
for (const file of files) {
  const problems = []
  let text
  try {
    text = await readFile(file, 'utf8')
  } catch (error) {
    problems.push(error.message)
  }
  for (const [name, validator] of text === undefined ? [] : libraries) {
    let errors
    try {
      errors = await validator.validate(text)
    } catch (error) {
      errors = error.message
    }
    if (errors !== null) {
      const reasons = Array.isArray(errors)
        ? errors.map((error) => `${error.instancePath || '/'} ${error.message}`).join('; ')
        : String(errors)
      problems.push(`by the ${name} library: ${reasons}`)
    }
  }
  if (text !== undefined && problems.length === 0) {
    for (const [pointer, purl] of purls(JSON.parse(text))) {
      let written
      try {
        written = PackageURL.fromString(purl).toString()
      } catch (error) {
        written = `no package URL (${error.message})`
      }
      if (written !== purl) problems.push(`${pointer} is ${purl}, which packageurl-js writes ${written}`)
    }
  }
  if (problems.length === 0) {
    console.log(`${file}: valid CycloneDX 1.6, by the pinned and the newest library; its package URLs as written`)
  } else {
    console.error(`${file}: not valid CycloneDX 1.6: ${problems.join('; ')}`)
    failed = true
  }
}
process.exit(failed ? 1 : 0)

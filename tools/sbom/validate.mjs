// SPDX-FileCopyrightText: 2026 the console_suite developers
// SPDX-License-Identifier: MIT
// Validates CycloneDX 1.6 JSON SBOMs against CycloneDX's published JSON schema, as
// @cyclonedx/cyclonedx-library bundles it (with the SPDX licence list), with ajv:
//   node tools/sbom/validate.mjs SBOM...
// Prints one line for each file; exits 1 if any is not valid.
import { readFile } from 'node:fs/promises'
import { Spec, Validation } from '@cyclonedx/cyclonedx-library'

const files = process.argv.slice(2)
if (files.length === 0) {
  console.error('usage: node tools/sbom/validate.mjs SBOM...')
  process.exit(1)
}
const validator = new Validation.JsonStrictValidator(Spec.Version.v1dot6)
let failed = false
for (const file of files) {
  let errors
  try {
    errors = await validator.validate(await readFile(file, 'utf8'))
  } catch (error) {
    errors = error.message
  }
  if (errors === null) {
    console.log(`${file}: valid CycloneDX 1.6`)
  } else {
    const reasons = Array.isArray(errors)
      ? errors.map((error) => `${error.instancePath || '/'} ${error.message}`).join('; ')
      : String(errors)
    console.error(`${file}: not valid CycloneDX 1.6: ${reasons}`)
    failed = true
  }
}
process.exit(failed ? 1 : 0)

# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# pip in a root of .ci/debian_root.sh reaches PyPI as this machine's pip does, sourced after
# debian_root: pip_variables lists the PIP_* variables set here (",NAME..." for
# DEBIAN_ROOT_KEEP), and pip_config_into_root copies /etc/pip.conf and the certificates that
# it or PIP_CERT names into the root, after the root's own packages are installed, which
# would replace a copied certificate bundle.

# shellcheck disable=SC2034  # for the scripts that source this
pip_variables=$(compgen -e | grep '^PIP_' | sed 's/^/,/' | tr -d '\n' || true)

pip_config_into_root() {
  local cert
  # shellcheck disable=SC2154  # debian_root's
  if [ -f /etc/pip.conf ]; then cp /etc/pip.conf "$root/etc/pip.conf"; fi
  for cert in "${PIP_CERT:-}" "$(sed -nE 's/^cert *= *//p' /etc/pip.conf 2>/dev/null)"; do
    if [ -f "$cert" ]; then
      mkdir -p "$root$(dirname "$cert")"
      cp "$cert" "$root$cert"
    fi
  done
}

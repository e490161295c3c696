# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Splits QEMU's trace of the guest's serial console and of LPT1 into the actions the guest
# marked, and checks that each made exactly the accesses its mark announces, all byte-wide at the
# data register 0x378: none at the status or control register, nor anywhere else in LPT1's block,
# but for a port's claim, which may write the control register so long as its bits 0-3 (strobe,
# auto feed, init and select) keep the value they had. It prints the values those writes wrote.
#
# The guest marks an action by printing the line "trace mark: NAME" and waiting until the UART
# has sent it. The console is rebuilt here from the trace's writes to the UART's transmit
# register, so the end of a mark line is the point in the trace where its action starts; the
# next mark ends it, and the mark "End" ends the last.
#
# Usage: awk -v announced=N -v console=FILE -f check_trace.awk TRACE
#   announced: how many actions the guest's programs say they marked, together
#   console: receives the rebuilt console, which must equal what QEMU wrote to the serial file
# The trace must hold QEMU's serial_write and parallel_ioport_* events, from one UART only: its
# offsets are from 0x3F8, those of the parallel port from 0x378. QEMU's trace does not say which
# parallel port an access is for: a guest with a second one must leave it alone once its driver
# has probed it, as before the first mark.

function hex_value(text,   value, i) {
    value = 0
    text = tolower(text)
    for (i = 3; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
    return value
}

function bit(value, number) {
    return int(value / 2 ^ number) % 2
}

function close_action(   expected) {
    if (mark == "") return
    actions++
    if (!(mark in allowed)) {
        printf "action %d: unknown mark %s\n", actions, mark > "/dev/stderr"
        wrong++
        return
    }
    split(allowed[mark], expected, " ")
    if (claim_writes != "") claims = claims " " mark_number ":" claim_writes
    if (writes != expected[1] || reads != expected[2] || elsewhere != 0) {
        printf "action %d (mark %s): %d writes and %d reads at 0x378, %d accesses at%s\n",
               actions, mark, writes, reads, elsewhere, where > "/dev/stderr"
        wrong++
    }
}

function start_action(name) {
    close_action()
    if (name == "End") { ended = 1; mark = ""; return }
    mark = name; writes = reads = elsewhere = 0; where = claim_writes = ""
    mark_number = actions + 1
}

# One character the UART sent. The tty sends "\r\n" for each newline; the host compares without
# the "\r".
function transmitted(value) {
    if (value == 13) return
    if (value != 10) { line = line sprintf("%c", value); return }
    print line > console
    if (!ended && line ~ /^trace mark: [^ ]+$/) start_action(substr(line, length("trace mark: ") + 1))
    line = ""
}

BEGIN {
    # What the action after each mark must do at the data register, as "writes reads", and
    # whether it may write the control register keeping bits 0-3, "keep", or not, "none". A new
    # kind of mark is one more entry here and one more name in the guest's TraceMark.
    allowed["W"] = "1 0 none"
    allowed["R"] = "0 1 none"
    allowed["N"] = "0 0 none"
    allowed["Claim"] = "0 0 keep"
    allowed["Exit"] = "0 0 none"
    split("378 379 37a 37b 37c 37d 37e 37f", name)
    for (offset = 0; offset < 8; offset++) port[sprintf("0x%02x", offset)] = "0x" name[offset + 1]
    # The UART's line and modem control registers as last written: with the divisor latch open
    # (LCR bit 7) offset 0 is the divisor's low byte, and in loopback (MCR bit 4) the UART keeps
    # what it is given; only otherwise is a write at offset 0 console text.
    lcr = mcr = 0
}

# serial_write write addr 0x03 val 0x80
$1 == "serial_write" {
    offset = hex_value($4); value = hex_value($6)
    if (offset == 3) lcr = value
    else if (offset == 4) mcr = value
    else if (offset == 0 && !bit(lcr, 7) && !bit(mcr, 4)) transmitted(value)
    next
}

# parallel_ioport_write write [DATA] addr 0x00 val 0x3c
$1 !~ /^parallel_ioport_(read|write)$/ { next }
# The control register as last written, the driver's probe included.
$2 == "write" && $5 == "0x02" { previous_control = control; control = hex_value($7) }
mark == "" { next }  # the firmware and the parport driver probing the port, or after the end
$5 == "0x00" { if ($2 == "write") writes++; else reads++; next }
$2 == "write" && $5 == "0x02" && (mark in allowed) && allowed[mark] ~ / keep$/ &&
    control % 16 == previous_control % 16 { claim_writes = claim_writes " " $7; next }
{ elsewhere++; where = where " " port[$5] ($2 == "write" && $5 == "0x02" ? "=" $7 : "") }

END {
    if (line != "") printf "%s", line > console
    if (!ended) { print "the trace has no end mark" > "/dev/stderr"; exit 1 }
    if (actions != announced) {
        printf "%d actions in the trace, the guest marked %d\n", actions, announced > "/dev/stderr"
        exit 1
    }
    if (claims != "") printf "control writes of each claim, by action:%s\n", claims
    exit (wrong > 0)
}

# Writes a deterministic stream of n calculator tokens (awk -v n=N):
# numbers from 0.01 to 99.99 and the four operators, with the stack held
# between 2 and 12 values. One number in eight is below one, written with
# its leading 0, and one in eight is padded with zeros to the longest line,
# 18 characters. "/" only follows a number, so its divisor is never zero;
# no number reads as zero or leaves a line empty. No token ends the run
# early.
# A linear congruential generator; its low bits repeat quickly, so only the
# high ones are used.
function next_random() {
	seed = (seed * 1103515245 + 12345) % 2147483648
	return int(seed / 65536)
}

function number(    kind, text) {
	kind = next_random() % 8
	if (kind == 0)
		return sprintf("0.%02d", 1 + next_random() % 99)
	text = sprintf("%d.%02d", 1 + next_random() % 99, next_random() % 100)
	while (kind == 1 && length(text) < 18)
		text = text "0"
	return text
}

BEGIN {
	seed = 1
	depth = 0
	last_was_number = 0
	for (i = 0; i < n; i++) {
		push = depth < 2 || (depth < 12 && next_random() % 2 == 0)
		if (push) {
			print number()
			depth++
			last_was_number = 1
		} else {
			print substr("+-*/", 1 + next_random() % (last_was_number ? 4 : 3), 1)
			depth--
			last_was_number = 0
		}
	}
}
